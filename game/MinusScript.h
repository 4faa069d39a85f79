// MinusScript: one minus marker of the lose-count penalty. It grows in with a wobble, flies to
// the anchor point of its parent, and is gone a second after it appeared.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class MinusScript : public engine::Behaviour {
public:
    void start() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
