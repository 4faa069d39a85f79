// Small companions that make a level's unspoken moments visible, without touching its logic:
//   FadeWith:    fades its own text and image out once `target` is hidden (a hint that goes
//                with the hand that showed it).
//   MarkOnSound: fills `mark` (a tick or cross image) and gives it a punch as soon as `sound`
//                starts playing (a verdict the level only voices is seen too).
#pragma once

#include "platform/core/World.h"

namespace morsela {

class FadeWith : public engine::Behaviour {
public:
    engine::Ref<engine::Entity> target;
    float seconds = 0.3f;
    bool faded = false;

    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

class MarkOnSound : public engine::Behaviour {
public:
    engine::Ref<engine::SoundSource> sound;
    engine::Ref<engine::Entity> mark;
    bool shown = false;

    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
