// GestureHint: a hand that shows a gesture the screen alone does not explain (hold a button,
// drag one ball onto the other, sweep over the balls, swipe the ball up, pull a rope), on a
// level's visits until the player has done it once; from then on its settings key holds 1 and
// it never shows again.
// It sits on a UI image of the hand sprite whose pivot is the fingertip, and touches nothing but
// that image and its key: it takes no pointer input, so levels play exactly as without it.
//
//   {"name": "HintHand", "components": {"UIRect": {"pivot": [0.42, 0.92], ...},
//    "UIImage": {"sprite": "hand", "color": "#FFFFFF00", "raycastTarget": false}},
//    "behaviours": [{"type": "GestureHint", "key": "settings.hint_merge", "gesture": "drag",
//                    "from": [-296, 1206], "to": [220, 1206], "afterTaps": 1}]}
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class GestureHint : public engine::Behaviour {
public:
    std::string key;               // a "settings.hint_…" key of game/SaveKeys.h
    std::string gesture = "hold";  // "hold": presses at `from`; "drag": strokes from `from` to `to`
    glm::vec2 from{0.0f};          // the fingertip's anchored positions
    glm::vec2 to{0.0f};
    int afterTaps = 0;     // taps in the level before it shows (1 where an answer is picked first)
    float seconds = 1.0f;  // one stroke, or one press and release

    void start() override;
    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void show();
    void learnt();

    bool shown_ = false;
    bool done_ = false;
    int taps_ = 0;
    float heldFor_ = 0.0f;    // seconds the pointer has been held since it went down
    float movedHeld_ = 0.0f;  // reference pixels it has moved while held
};

}  // namespace morsela
