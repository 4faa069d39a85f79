#include "levels/objects/CatchTheGlassHandler.h"
#include "levels/objects/StrawCollision.h"

namespace morsela {

void registerLevelBehaviours_objects() {
    using engine::BehaviourRegistry;
    BehaviourRegistry::add(CatchTheGlassHandler::Type());
    BehaviourRegistry::add(StrawCollision::Type());
}

}  // namespace morsela
