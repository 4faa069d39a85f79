// PanelGreeting: the ads panel's heading greets by how the last verdict went: `winText` after
// a right answer or a prize, `loseText` (something kind) after a loss. It looks each time the
// panel comes on screen.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class PanelGreeting : public engine::Behaviour {
public:
    std::string winText = "panel.great_job";
    std::string loseText = "result.nice_try";

    void onEnable() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
