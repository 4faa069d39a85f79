// KnifeDrop: on the knife of a press-and-hold round, turns the knife's blend weight into travel.
// The blade moves straight down its parent's y by `drop` units per 100 of weight, from where the
// scene puts it, and keeps its own shape: a blade that starts wholly in view under the score
// panel can still go down through a tall object to the plate. The weight itself is the round's
// (MorselaSceneHandlerNew raises it, MaxValue says where it stops); this only shows it.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/World.h"

namespace morsela {

class KnifeDrop : public engine::Behaviour {
public:
    float drop = 2.0f;  // parent units the blade goes down at a weight of 100

    void start() override;
    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    glm::vec3 rest{0.0f};  // the local position the scene gives, at a weight of 0
};

}  // namespace morsela
