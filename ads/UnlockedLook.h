// UnlockedLook: gives its entity the colour of a reward once that reward's video has been
// watched (the settings key holds "Watched"). It looks each time the entity comes on screen.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/World.h"

namespace morsela {

class UnlockedLook : public engine::Behaviour {
public:
    std::string rewardUniqID;
    glm::vec4 unlockedColor{1.0f, 0.78f, 0.24f, 1.0f};

    void onEnable() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
