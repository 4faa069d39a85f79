#include "levels/morsela/BlendFollow.h"
#include "levels/morsela/KnifeDrop.h"
#include "levels/morsela/KnifeScript.h"
#include "levels/morsela/MaxValue.h"
#include "levels/morsela/Morsela.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "levels/morsela/MorselaSceneHandlerNew.h"

namespace morsela {

void registerLevelBehaviours_morsela() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(Morsela::Type());
    BehaviourRegistry::add(MorselaSceneHandlerNew::Type());
    BehaviourRegistry::add(MorselaSceneHandler::Type());
    BehaviourRegistry::add(MaxValue::Type());
    BehaviourRegistry::add(KnifeDrop::Type());  // the cleaver shows its weight as travel
    BehaviourRegistry::add(KnifeScript::Type());
    BehaviourRegistry::add(BlendFollow::Type());  // the candidates' parts open with their body
}

}  // namespace morsela
