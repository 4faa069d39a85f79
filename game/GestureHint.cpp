/*
 * Takes a hand image through three stages: waiting for enough taps, looping the gesture, and
 * fading out. start() skips them all when the key is no hint key or its stored value is not 0.
 * update() reads the pointer, first to count taps and then to measure the hold or drag, and done_
 * stops it for good once the gesture is learnt.
 */
#include "game/GestureHint.h"

#include <cstdio>

#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {

// What counts as the gesture done: a press held this long, or a drag this far.
constexpr float kHeldSeconds = 0.4f;
constexpr float kDraggedPixels = 150.0f;
constexpr float kFadeSeconds = 0.25f;
constexpr float kPressedScale = 0.85f;

// The key must be listed in the save keys and also carry the prefix; rfind from position 0 tests
// only the start of the name.
bool isHintKey(const std::string& name) {
    const keys::Key* k = keys::find(name.c_str());
    return k && name.rfind("settings.hint_", 0) == 0;
}

}  // namespace

void GestureHint::start() {
    SettingsStore* store = world().services.settings;
    if (!isHintKey(key)) {
        std::fprintf(
            stderr,
            "morsela: %s: GestureHint.key: \"%s\" is no hint key (settings.hint_… in game/SaveKeys.h); no hint shows\n",
            entity().path().c_str(), key.c_str());
        done_ = true;
    }
    if (done_ || (store && store->getInt(key) != 0)) {
        done_ = true;
        entity().setActive(false);  // learnt on an earlier visit
        return;
    }
    // Only the alpha hides the waiting hand: the entity stays active so that update() can count
    // taps, and show() fades it in.
    if (UIImage* image = entity().get<UIImage>()) image->color.a = 0.0f;
}

void GestureHint::update() {
    const PointerState* pointer = world().services.pointer;
    if (done_ || !pointer) return;
    if (!shown_) {
        if (pointer->released) ++taps_;
        if (taps_ < afterTaps) return;
        show();
        return;  // what the pointer does from the next frame on is the gesture
    }
    // Every press starts from zero, so two holds of 0.3 s do not add up to the 0.4 s needed.
    if (pointer->pressed) heldFor_ = movedHeld_ = 0.0f;
    if (pointer->held) {
        heldFor_ += world().deltaTime;
        // Sums the path, not the distance from the start: 80 pixels right and 80 back make 160 and
        // pass the limit of 150.
        movedHeld_ += glm::length(pointer->delta);
    }
    // Any gesture other than "hold" is measured as a drag, matching the branch in show().
    const bool didIt = gesture == "hold" ? heldFor_ >= kHeldSeconds : movedHeld_ >= kDraggedPixels;
    if (pointer->held && didIt) learnt();
}

void GestureHint::show() {
    shown_ = true;
    Entity& hand = entity();
    if (UIRect* rect = hand.get<UIRect>()) rect->anchoredPosition = from;
    tweenImageAlpha(hand, 1.0f, kFadeSeconds);
    if (gesture == "hold") {
        // A press and a lift, over and over, where the finger should stay.
        tweenScale(hand, glm::vec3(kPressedScale), seconds * 0.5f).ease(Ease::InOutSine).loops(-1, LoopType::Yoyo);
    } else {
        tweenAnchoredPosition(hand, to, seconds).ease(Ease::InOutSine).loops(-1, LoopType::Restart);
    }
}

void GestureHint::learnt() {
    done_ = true;
    if (SettingsStore* store = world().services.settings) store->setInt(key, 1);
    Entity& hand = entity();
    // The endless loops have to be stopped before the fade. Killing the image tweens also ends a
    // fade-in that a quick drag has overtaken.
    for (TweenTarget kind : {TweenTarget::Transform, TweenTarget::Rect, TweenTarget::Image}) killTweens(hand, kind);
    tweenImageAlpha(hand, 0.0f, kFadeSeconds);
}

const BehaviourType& GestureHint::Type() {
    using S = GestureHint;
    static const auto type =
        BehaviourType::make<S>("GestureHint",
                               {field("key", &S::key), field("gesture", &S::gesture), field("from", &S::from),
                                field("to", &S::to), field("afterTaps", &S::afterTaps), field("seconds", &S::seconds)},
                               {});
    return type;
}

}  // namespace morsela
