// Shake: trembles its entity (scene "8" shakes the camera at the press's impact). Another
// behaviour sets `start`; for `duration` seconds the entity then jumps every frame to a random
// point around where it stood, as far as `curve` says at that moment of the shake (world units
// over the shake's normalised time), and it ends back where it started.
#pragma once

#include "levels/objects/AnimationCurve.h"
#include "platform/core/World.h"

namespace morsela {

class Shake : public engine::Behaviour {
public:
    bool start = false;  // set to shake once; cleared when the shake begins
    AnimationCurve curve;
    float duration = 1.0f;  // seconds

    // The flag is cleared before the first frame; the member's name keeps this behaviour from
    // overriding the start hook, so it happens when the behaviour is created.
    void onCreate() override;
    void update() override;
    engine::Routine Shaking();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
