// Small steps shared by the object-choice levels that place two answer options in a left and a
// right slot (scenes "8" and "9"), and their verdict (with scene "5"). The handlers share no
// base class; each keeps its own fields and operations, and these only spare it the plumbing:
//
//   void SwapButtons() { objects::SwapButtons(*this); }
//   void OnColorButtonClicked(const std::string& name) {
//       mainButton->setActive(true);                   // the level's own next step
//       objects::recordPick(*this, name);
//   }
//   void Check() { objects::judge(*this, userSelected == correctName, 3.0f); }
//   void Win() { objects::Win(*this); }
//   void Lose() { objects::Lose(*this); }
//
// A two-slot handler H has: `Yes`, `No` (the options, named by their answer text), `LeftButton`,
// `RightButton` (the slots), `left`, `right`, `rand`, `userSelected`, `tick`, `tick1`, `cross`,
// `cross1`, `ConfettiFx`, `winSfx`, `loseSfx`, and `revealText()`, the id of the line that
// tells a wrong answer what the right one was.
#pragma once

#include <string>

#include "game/GameManager.h"
#include "game/Results.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/World.h"

namespace morsela::objects {

// Moves `option` into `slot`, keeping its world placement, and anchors it at the slot's centre.
inline void placeInSlot(engine::Entity& option, engine::Entity& slot) {
    option.setParent(&slot, /*keepWorld=*/true);
    if (engine::UIRect* rect = option.get<engine::UIRect>()) rect->anchoredPosition = {0.0f, 0.0f};
}

// The option's own button stops taking the pointer.
inline void disableButton(engine::Entity& option) {
    if (engine::UIButton* button = option.get<engine::UIButton>()) button->interactable = false;
}

// The piece's rigid body is let go to physics (a piece without one stays as it is).
inline void release(engine::Entity* piece) {
    if (engine::RigidBody* body = piece ? piece->get<engine::RigidBody>() : nullptr) body->isKinematic = false;
}

// A verdict mark fills over half a second; a handler without the mark shows none.
inline void fillMark(engine::Entity* mark) {
    if (mark) engine::tweenFill(*mark, 1.0f, 0.5f);
}

// Yes on the left and No on the right for `rand` 0, the reverse otherwise.
template <class H>
void SwapButtons(H& h) {
    const bool yesRight = h.rand != 0;
    placeInSlot(*h.Yes, yesRight ? *h.RightButton : *h.LeftButton);
    (yesRight ? h.right : h.left) = h.Yes;
    placeInSlot(*h.No, yesRight ? *h.LeftButton : *h.RightButton);
    (yesRight ? h.left : h.right) = h.No;
}

// The picked option stays, taking no more clicks; the other slot goes with its option.
template <class H>
void recordPick(H& h, const std::string& name) {
    h.userSelected = name;
    if (h.right->name == name) {
        disableButton(*h.right);
        h.LeftButton->setActive(false);
    }
    if (h.left->name == name) {
        disableButton(*h.left);
        h.RightButton->setActive(false);
    }
}

// Win or Lose, counted in the game's score; the hand-off follows after `reloadDelay`.
template <class H>
void judge(H& h, bool right, float reloadDelay) {
    if (right) {
        h.Win();
        GameManager::i->Wins();
    } else {
        h.Lose();
        GameManager::i->Lost();
    }
    h.invoke("SceneReload", reloadDelay);
}

// Both marks of one kind fill (only the picked option's is in view).
template <class H>
void Win(H& h) {
    if (h.ConfettiFx) h.ConfettiFx->play();
    if (h.winSfx) h.winSfx->play();
    fillMark(h.tick.get());
    fillMark(h.tick1.get());
    results::right(h.world());
}

template <class H>
void Lose(H& h) {
    if (h.loseSfx) h.loseSfx->play();
    fillMark(h.cross.get());
    fillMark(h.cross1.get());
    results::line(h.world(), h.revealText(), false);
}

}  // namespace morsela::objects
