/*
 * Hands the type descriptors of this folder's nine behaviours to the BehaviourRegistry in a single
 * call, so that whoever sets up the engine needs no knowledge of the separate classes.
 */
#include "levels/objects/BalloonSceneHandler.h"
#include "levels/objects/CatchTheGlassHandler.h"
#include "levels/objects/DestroyCan.h"
#include "levels/objects/HydraulicSceneHandler.h"
#include "levels/objects/PlaneScript.h"
#include "levels/objects/PopItHandler.h"
#include "levels/objects/ScatterScript.h"
#include "levels/objects/Shake.h"
#include "levels/objects/StrawCollision.h"

namespace morsela {

// A new behaviour in this folder needs its include above and its own add() line here.
void registerLevelBehaviours_objects() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(CatchTheGlassHandler::Type());
    BehaviourRegistry::add(StrawCollision::Type());
    BehaviourRegistry::add(BalloonSceneHandler::Type());
    BehaviourRegistry::add(PlaneScript::Type());
    BehaviourRegistry::add(HydraulicSceneHandler::Type());
    BehaviourRegistry::add(Shake::Type());
    BehaviourRegistry::add(ScatterScript::Type());
    BehaviourRegistry::add(PopItHandler::Type());
    BehaviourRegistry::add(DestroyCan::Type());
}

}  // namespace morsela
