/*
 * Looks up the scene's BalloonSceneHandler once at start and, when an entity named "Balls" hits,
 * replays the single sound source that handler holds.
 */
#include "levels/objects/PlaneScript.h"

namespace morsela {

using namespace engine;

void PlaneScript::start() {
    BalloonSceneHandler* handler = world().findBehaviour<BalloonSceneHandler>();
    h = handler ? Ref<BalloonSceneHandler>::to(*handler) : Ref<BalloonSceneHandler>();
}

void PlaneScript::onCollisionEnter(Entity& other) {
    // Without a handler, or without its sound, the landing stays silent.
    if (other.name != "Balls" || !h || !h->ballSfx) return;
    SoundSource& clack = *h->ballSfx;
    clack.pitch = world().random().range(1.0f, 2.0f);
    clack.play();  // from the start again, at the new pitch
}

const BehaviourType& PlaneScript::Type() {
    static const auto type = BehaviourType::make<PlaneScript>("PlaneScript", {field("h", &PlaneScript::h)}, {});
    return type;
}

}  // namespace morsela
