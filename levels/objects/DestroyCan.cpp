/*
 * Turns the first hit by a can into a counted loss, a message to the level and a delayed hand-off.
 */
#include "levels/objects/DestroyCan.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"

namespace morsela {

using namespace engine;

void DestroyCan::onCollisionEnter(Entity& other) {
    if (other.name != "cane") return;
    // The new name fails the check above, so later contacts return early.
    other.name = " ";
    GameManager::i->Lost();
    if (level) world().sendMessage(level.entityId(), "CanFell");
    startRoutine(SceneReload());
}

Routine DestroyCan::SceneReload() {
    co_await wait(2.0f);
    handOffAfter(11);
}

const BehaviourType& DestroyCan::Type() {
    static const auto type = BehaviourType::make<DestroyCan>("DestroyCan", {field("level", &DestroyCan::level)}, {});
    return type;
}

}  // namespace morsela
