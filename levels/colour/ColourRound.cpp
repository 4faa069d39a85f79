/*
 * The parts of the colour round that need no handler type: placing options and marks, animating
 * the pick and the verdict, drawing a wrong answer and moving progress on. The templates in the
 * header call most of them with a handler's fields, and the handlers call a few directly. Missing
 * marks, controls and components are skipped.
 */
#include "levels/colour/ColourRound.h"

#include "game/LevelFlow.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace morsela::colour {

using namespace engine;

namespace {

constexpr float kMarkSeconds = 0.5f;
constexpr float kMarkStartScale = 0.55f;  // the mark grows to full size while it fills

void setAnchoredPosition(Entity& e, glm::vec2 p) {
    if (UIRect* rect = e.get<UIRect>()) rect->anchoredPosition = p;
}

}  // namespace

void placeInSlot(Entity& option, Entity& slot) {
    option.setParent(&slot, /*keepWorld=*/true);
    setAnchoredPosition(option, {0.0f, 0.0f});
}

void placeMark(Entity* mark, Entity& option) {
    if (!mark) return;
    mark->setParent(&option, /*keepWorld=*/true);
    setAnchoredPosition(*mark, kMarkPosition);
}

void showRevealControl(Entity* control) {
    // A control already showing is left alone; a second call during the pop would take the
    // shrunken scale for the full one.
    if (!control || control->activeSelf()) return;
    control->setActive(true);
    // Full size is read before shrinking, so the tween ends at the scale the scene gave the
    // control.
    const glm::vec3 full = control->localScale;
    control->localScale = full * 0.6f;
    tweenScale(*control, full, 0.35f).ease(Ease::OutBack);
}

void lockPick(Entity& option) {
    if (UIButton* button = option.get<UIButton>()) button->interactable = false;
    if (AnimationPlayer* pulse = option.get<AnimationPlayer>()) pulse->enabled = false;
    punchScale(option, glm::vec3(0.12f), 0.4f, 6, 0.6f);
}

void fillMarks(Entity* first, Entity* second, Entity* picked, bool right) {
    for (Entity* mark : {first, second}) {
        if (!mark) continue;
        tweenFill(*mark, 1.0f, kMarkSeconds);
        // Each mark returns to its own scale: one at 1.0 starts at 0.55 and grows back while it
        // fills.
        const glm::vec3 full = mark->localScale;
        mark->localScale = full * kMarkStartScale;
        tweenScale(*mark, full, kMarkSeconds).ease(Ease::OutBack);
    }
    // Without a pick the marks still fill, but there is no option to bounce or shake.
    if (!picked) return;
    if (right) punchScale(*picked, glm::vec3(0.15f), 0.6f, 5, 0.8f);
    else punchPosition(*picked, glm::vec3(28.0f, 0.0f, 0.0f), 0.5f, 8, 0.7f);
}

Entity* pickedOption(const std::string& userSelected, Entity* left, Entity* right) {
    if (userSelected.empty()) return nullptr;
    if (right && right->name == userSelected) return right;
    if (left && left->name == userSelected) return left;
    return nullptr;
}

void setFirstMaterial(Entity* e, const MaterialRef& material) {
    MeshRenderer* mesh = e ? e->get<MeshRenderer>() : nullptr;
    if (!mesh) return;
    mesh->setMaterial(0, material);
}

void advanceAndHandOffAfter(int& variant, const std::string& progressKey, int variants, int level) {
    // The stored key moves first and `variant` is read back from it, so the two agree: with 5
    // variants, index 4 goes to 0.
    advanceProgress(progressKey, variants);
    variant = progressIndex(progressKey, variants);
    handOffAfter(level);
}

void warnMissingSlots(const Entity& handler) {
    warn(handler.path() + ": colour round: LeftButton and RightButton must both be set; no answers are shown");
}

int drawWrongAnswer(World& world, const std::vector<Ref<Entity>>& nonCorrect, const std::string& correctName) {
    bool any = false;
    // This check is what lets the loop below end: it draws until it meets an entry that is set and
    // has another name.
    for (const Ref<Entity>& option : nonCorrect) any = any || (option && option->name != correctName);
    if (!any) {
        warn("colour round: no wrong answer to offer — every entry of nonCorrect is named \"" + correctName +
             "\" or missing; the wrong slot stays empty");
        return -1;
    }
    for (;;) {
        // The upper bound is exclusive, so each draw is a valid index. Rejected draws are
        // repeated, which leaves the usable entries equally likely: with 5 entries and one of them
        // unusable, each other has a chance of one in four.
        const int a = world.random().range(0, int(nonCorrect.size()));
        if (nonCorrect[size_t(a)] && nonCorrect[size_t(a)]->name != correctName) return a;
    }
}

}  // namespace morsela::colour
