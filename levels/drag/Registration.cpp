/*
 * Adds the type records of the drag levels' behaviours to the engine's BehaviourRegistry, one call
 * for each type, so a new behaviour in these levels needs a call of its own here.
 */
#include "levels/drag/RopeSceneHandler.h"
#include "levels/drag/SceneCues.h"
#include "levels/drag/ScreenFollow.h"
#include "levels/drag/StringDrag.h"
#include "levels/drag/SwipeDir.h"
#include "levels/drag/WhatIsInTheBoxHandler.h"

namespace morsela {

void registerLevelBehaviours_drag() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(RopeSceneHandler::Type());
    BehaviourRegistry::add(StringDrag::Type());
    BehaviourRegistry::add(ScreenFollow::Type());
    BehaviourRegistry::add(FadeWith::Type());
    BehaviourRegistry::add(MarkOnSound::Type());
    BehaviourRegistry::add(SwipeDir::Type());
    BehaviourRegistry::add(WhatIsInTheBoxHandler::Type());
}

}  // namespace morsela
