/*
 * Switches a button off in place, through whichever of the button, animation, image and label
 * components it has.
 */
#include "game/SpentButton.h"

namespace morsela {

using namespace engine;

namespace {
constexpr glm::vec3 kSpentGrey{0.62f, 0.62f, 0.66f};
constexpr float kKeptColour = 0.3f;  // share of its own colour a spent button keeps
constexpr float kSpentLabelAlpha = 0.7f;
}  // namespace

void spendButton(Entity& button) {
    if (UIButton* b = button.get<UIButton>()) b->interactable = false;
    if (AnimationPlayer* pulse = button.get<AnimationPlayer>()) pulse->enabled = false;
    // The image's alpha is kept. A red of 1.0 becomes 0.7 * 0.62 + 0.3 * 1.0 = 0.734.
    if (UIImage* image = button.get<UIImage>())
        image->color = glm::vec4(glm::mix(kSpentGrey, glm::vec3(image->color), kKeptColour), image->color.a);
    // Direct children only. The factor multiplies, so a second call would fade the labels to 0.49.
    for (size_t i = 0; i < button.childCount(); ++i)
        if (TextLabel* label = button.child(i)->get<TextLabel>()) label->color.a *= kSpentLabelAlpha;
}

}  // namespace morsela
