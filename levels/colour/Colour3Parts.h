// Small pieces of scenes 10 to 12 that are not part of a round.
//
// CanKnock: a can standing still (a kinematic body) that a pointer swept over it while held
// knocks over: it becomes a falling body with a push and a tip, and its sound plays. The
// honey-ball round it stands beside stops taking balls, so that the can's fall (DestroyCan on
// what it lands on) alone ends the play; once that round has been judged the can stays put.
#pragma once

#include "levels/colour/HoneyBallHandler.h"
#include "platform/core/World.h"

namespace morsela {

class CanKnock : public engine::Behaviour {
public:
    engine::Ref<HoneyBallHandler> round;
    glm::vec3 push{2.0f, 0.5f, 0.0f};  // m/s, the can's velocity as it is knocked
    glm::vec3 tip{0.0f, 0.0f, -6.0f};  // rad/s

    void update() override;
    bool knocked() const { return knocked_; }

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    bool knocked_ = false;
};

}  // namespace morsela
