// PanelGreeting: the ads panel's heading greets by how the last verdict went: `winText` after
// a right answer or a prize, `loseText` (something kind) after a loss. It looks each time the
// panel comes on screen. A reward earned on the panel (its video's button sends RewardEarned)
// changes it to `rewardText`, what the player just got, whatever the verdict was.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class PanelGreeting : public engine::Behaviour {
public:
    std::string winText = "panel.great_job";
    std::string loseText = "result.nice_try";
    std::string rewardText = "panel.greeting_unlocked";

    void onEnable() override;
    void RewardEarned();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
