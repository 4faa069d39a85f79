#include "levels/drag/ScreenFollow.h"

#include "platform/camera/CameraView.h"

namespace morsela {

using namespace engine;

// The element is anchored at the canvas's bottom-left corner, so its anchored position is a
// point of the reference screen.
void ScreenFollow::update() {
    UIRect* rect = entity().get<UIRect>();
    if (!rect || !target) return;
    if (auto at = CameraView::of(world()).worldToScreen(target->worldPosition())) {
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
        rect->anchoredPosition = *at + offset;
    }
}

const BehaviourType& ScreenFollow::Type() {
    static const auto type = BehaviourType::make<ScreenFollow>(
        "ScreenFollow", {field("target", &ScreenFollow::target), field("offset", &ScreenFollow::offset)}, {});
    return type;
}

}  // namespace morsela
