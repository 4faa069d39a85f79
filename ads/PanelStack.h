// PanelStack: lays out a panel's column of UI elements from the top down, each in its own
// height plus `gap`, so that an element that is hidden (a reward already taken) leaves no hole:
// the ones under it close up. `items` are listed top to bottom and anchored at the bottom
// centre; `top` is where the first one's top edge goes, in canvas units from the bottom.
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace morsela {

class PanelStack : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Entity>> items;
    float top = 0.0f;
    float gap = 30.0f;

    void start() override { layOut(); }
    void update() override { layOut(); }
    void layOut();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
