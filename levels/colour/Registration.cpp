/*
 * Adds the type records of the colour levels' behaviours to the engine's BehaviourRegistry, one
 * call for each type.
 */
#include "levels/colour/BlendBurst.h"
#include "levels/colour/ClaySceneHandler.h"
#include "levels/colour/Colour3Parts.h"
#include "levels/colour/GuessTheColorHandler.h"
#include "levels/colour/HoneyBallHandler.h"
#include "levels/colour/MergeColorSceneHandler.h"
#include "levels/colour/OrbeezHandler.h"
#include "levels/colour/ParentBlendFollower.h"
#include "levels/colour/SoapCuttingHandler.h"
#include "levels/colour/SpongeSceneHandler.h"

namespace morsela {

// A behaviour that shares a header with its handler, as SoundBball does with OrbeezHandler and
// KnifeCutter with SoapCuttingHandler, still needs its own call, because each call passes a single
// type record. Their Type() functions build that record on first use and return the same one
// afterwards.
void registerLevelBehaviours_colour() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(ParentBlendFollower::Type());
    BehaviourRegistry::add(BlendBurst::Type());
    BehaviourRegistry::add(GuessTheColorHandler::Type());
    BehaviourRegistry::add(SpongeSceneHandler::Type());
    BehaviourRegistry::add(MergeColorSceneHandler::Type());
    BehaviourRegistry::add(DragScript::Type());
    BehaviourRegistry::add(ClaySceneHandler::Type());
    BehaviourRegistry::add(ClayPressScript::Type());
    BehaviourRegistry::add(OrbeezHandler::Type());
    BehaviourRegistry::add(SoundBball::Type());
    BehaviourRegistry::add(SoapCuttingHandler::Type());
    BehaviourRegistry::add(KnifeCutter::Type());
    BehaviourRegistry::add(HoneyBallHandler::Type());
    BehaviourRegistry::add(CanKnock::Type());
}

}  // namespace morsela
