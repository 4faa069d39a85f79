// MaxValue: on the knife of a press-and-hold round, the blend weight at which that knife
// counts as fully closed. A knife that closes early (below 100) reaches it before the object
// is cut through and waits there.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class MaxValue : public engine::Behaviour {
public:
    float blendMaxValue = 100.0f;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
