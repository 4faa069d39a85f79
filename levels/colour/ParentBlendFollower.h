// ParentBlendFollower: a child mesh that deforms together with its parent's. Every frame it
// copies the blend weight of the deformable mesh on its entity's parent onto its own, so the
// mesh a level drives carries its inner or outer parts along (each with its own deformation).
#pragma once

#include "platform/core/World.h"

namespace morsela {

class ParentBlendFollower : public engine::Behaviour {
public:
    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
