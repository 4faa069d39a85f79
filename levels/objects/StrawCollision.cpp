/*
 * Finds the level's CatchTheGlassHandler at start and raises its `isCollided` flag on a trigger
 * entry. Nothing here lowers the flag again, and without a handler entries are ignored.
 */
#include "levels/objects/StrawCollision.h"

namespace morsela {

using namespace engine;

void StrawCollision::start() {
    CatchTheGlassHandler* handler = world().findBehaviour<CatchTheGlassHandler>();
    h = handler ? Ref<CatchTheGlassHandler>::to(*handler) : Ref<CatchTheGlassHandler>();
}

void StrawCollision::onTriggerEnter(Entity&) {
    if (h) h->isCollided = true;
}

const BehaviourType& StrawCollision::Type() {
    static const auto type = BehaviourType::make<StrawCollision>("StrawCollision", {field("h", &StrawCollision::h)}, {});
    return type;
}

}  // namespace morsela
