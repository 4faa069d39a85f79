// ScreenFollow: keeps a UI element over a world object, as the main camera sees it (the plate
// numbers of the rope level ride along with their plates).
#pragma once

#include "platform/core/World.h"

namespace morsela {

class ScreenFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Entity> target;
    glm::vec2 offset{0.0f};  // reference units, added to the target's place on screen

    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
