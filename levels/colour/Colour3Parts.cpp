/*
 * Watches the held pointer each frame and, the first time it is over this entity, turns the body
 * loose, plays the sound and disables the round. The round is optional; without one the can may be
 * knocked at any time.
 */
#include "levels/colour/Colour3Parts.h"

#include "platform/input/Input.h"

namespace morsela {

using namespace engine;

void CanKnock::update() {
    if (knocked_) return;
    if (round && round->counter2 > round->limit) return;  // judged: the play is over
    const PointerState* pointer = world().services.pointer;
    if (!pointer || !pointer->held || !world().services.pick) return;
    if (world().services.pick(pointer->position) != &entity()) return;
    knocked_ = true;
    if (RigidBody* body = entity().get<RigidBody>()) {
        // Made dynamic first, so that the velocities go to a body the simulation moves.
        body->isKinematic = false;
        body->setVelocity(push);
        body->setAngularVelocity(tip);
    }
    if (SoundSource* sound = entity().get<SoundSource>()) sound->play();
    if (round) round->setEnabled(false);
}

const BehaviourType& CanKnock::Type() {
    static const auto type = BehaviourType::make<CanKnock>(
        "CanKnock", {field("round", &CanKnock::round), field("push", &CanKnock::push), field("tip", &CanKnock::tip)}, {});
    return type;
}

}  // namespace morsela
