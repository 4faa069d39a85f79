#include "levels/drag/SwipeDir.h"
#include "levels/drag/WhatIsInTheBoxHandler.h"

namespace morsela {

void registerLevelBehaviours_drag() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(SwipeDir::Type());
    BehaviourRegistry::add(WhatIsInTheBoxHandler::Type());
}

}  // namespace morsela
