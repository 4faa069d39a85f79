/*
 * Recomputes the whole column from `top` at start and at each update, keeping no running state.
 */
#include "ads/PanelStack.h"

namespace morsela {

using namespace engine;

void PanelStack::layOut() {
    float edge = top;
    for (Ref<Entity>& item : items) {
        Entity* e = item.get();
        UIRect* rect = e ? e->get<UIRect>() : nullptr;
        if (!rect || !e->activeSelf()) continue;
        // With top 500, gap 30 and heights 100 and 60, y becomes 450, then 340.
        rect->anchoredPosition.y = edge - 0.5f * rect->sizeDelta.y;
        edge -= rect->sizeDelta.y + gap;
    }
}

const BehaviourType& PanelStack::Type() {
    static const auto type = BehaviourType::make<PanelStack>(
        "PanelStack", {field("items", &PanelStack::items), field("top", &PanelStack::top), field("gap", &PanelStack::gap)},
        {});
    return type;
}

}  // namespace morsela
