// The two-choice colour round that seven level handlers play: lay out the right colour and one
// wrong colour in the two answer slots, take the player's pick, judge it once the level's own
// reveal is over, and show the verdict. The handlers share no base class; each keeps the
// round's fields under the same names, and its operations of the same names call these steps:
//
//   void SwapButtonNames() { colour::SwapButtonNames(*this); }
//   void OnColorButtonClicked(const std::string& name) {
//       colour::showRevealControl(mainButton.get());  // the level's own reveal
//       colour::recordPick(*this, name);
//   }
//   void Check() { colour::Check(*this); }       // Win or Lose, then "SceneReload" after 3 s
//   void Win() { colour::Win(*this); }
//   void Lose() { colour::Lose(*this, loseSfx); }
//   void SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, variants(), kScene); }
//
// A handler H has: `correct`, `nonCorrect` (option entities named by colour), `LeftButton`,
// `RightButton` (the slots), `left`, `right`, `rand`, `temp`, `correctName`, `userSelected`,
// `tick`, `cross` (marks for the right option), `tick1`, `cross1` (for the wrong one),
// `ConfettiFx`, `winSfx`, and its own Win and Lose.
#pragma once

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/Results.h"
#include "platform/core/World.h"

namespace morsela::colour {

// Where a mark sits on its option: right of and above the option's anchor, in canvas units.
inline constexpr glm::vec2 kMarkPosition{70.0f, 97.0f};

// Moves `option` into `slot` at the slot's anchor, keeping its world placement.
void placeInSlot(engine::Entity& option, engine::Entity& slot);
// Moves `mark` onto `option` at kMarkPosition.
void placeMark(engine::Entity* mark, engine::Entity& option);
// Shows a level's reveal control (its press button) with a pop; nothing when there is none.
void showRevealControl(engine::Entity* control);
// The option, once picked: no more clicks, no idle pulse, a little bounce.
void lockPick(engine::Entity& option);
// The verdict on screen: both marks of one kind fill over half a second (only the picked
// option's is in view) and the picked option bounces (right) or shakes (wrong).
void fillMarks(engine::Entity* first, engine::Entity* second, engine::Entity* picked, bool right);
// The option whose name the player picked, of the two shown (nullptr before a pick).
engine::Entity* pickedOption(const std::string& userSelected, engine::Entity* left, engine::Entity* right);

// Puts `material` into the first material slot of `e`'s renderer, making the slot if it has
// none; nothing without an entity or a renderer.
void setFirstMaterial(engine::Entity* e, const engine::MaterialRef& material);

// The hand-off of `level`, one with a progress key: the key moves on to the next of
// `variants`, `variant` takes the new index, and the level after it is loaded.
void advanceAndHandOffAfter(int& variant, const std::string& progressKey, int variants, int level);

// Tells the developer that a round has no LeftButton or RightButton to lay its answers out in.
void warnMissingSlots(const engine::Entity& handler);

// Draws the index of the wrong answer: uniform over `nonCorrect`, again until the name differs
// from `correctName`. -1, with a warning, when no entry has another name (a content fault).
int drawWrongAnswer(engine::World& world, const std::vector<engine::Ref<engine::Entity>>& nonCorrect,
                    const std::string& correctName);

// The field table entries every round has (the options, the slots, the marks, the confetti,
// the win sound) after the handler's `own`:
//   colour::roundFields<H>({field("mat", &H::mat), ...}), colour::roundOperations<H>({...})
template <class H>
std::vector<engine::FieldInfo> roundFields(std::vector<engine::FieldInfo> own) {
    using engine::field;
    for (engine::FieldInfo& f : std::vector<engine::FieldInfo>{
             field("correct", &H::correct), field("nonCorrect", &H::nonCorrect), field("LeftButton", &H::LeftButton),
             field("RightButton", &H::RightButton), field("tick", &H::tick), field("tick1", &H::tick1),
             field("cross", &H::cross), field("cross1", &H::cross1), field("ConfettiFx", &H::ConfettiFx),
             field("winSfx", &H::winSfx)})
        own.push_back(std::move(f));
    return own;
}

// The operations every round offers, after the handler's `own`.
template <class H>
std::vector<engine::OperationInfo> roundOperations(std::vector<engine::OperationInfo> own) {
    using engine::operation;
    for (engine::OperationInfo& o : std::vector<engine::OperationInfo>{
             operation("SwapButtonNames", &H::SwapButtonNames), operation("NonCorrectRandomizer", &H::NonCorrectRandomizer),
             operation("OnColorButtonClicked", &H::OnColorButtonClicked), operation("Check", &H::Check),
             operation("Win", &H::Win), operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)})
        own.push_back(std::move(o));
    return own;
}

template <class H>
void NonCorrectRandomizer(H& h) {
    h.temp = drawWrongAnswer(h.world(), h.nonCorrect, h.correctName);
}

// Lays out the two answers: the side of the right one is drawn (`rand` 1 = right slot), the
// wrong one is drawn from `nonCorrect`, and each shown option gets its own tick and cross.
template <class H>
void SwapButtonNames(H& h) {
    h.rand = h.world().random().range(0, 2);
    NonCorrectRandomizer(h);
    engine::Entity* correctSlot = (h.rand == 1 ? h.RightButton : h.LeftButton).get();
    engine::Entity* wrongSlot = (h.rand == 1 ? h.LeftButton : h.RightButton).get();
    if (!correctSlot || !wrongSlot) {
        warnMissingSlots(h.entity());
        return;
    }
    engine::Ref<engine::Entity>& correctSide = h.rand == 1 ? h.right : h.left;
    engine::Ref<engine::Entity>& wrongSide = h.rand == 1 ? h.left : h.right;

    for (engine::Ref<engine::Entity>& option : h.correct) {
        engine::Entity* e = option.get();
        if (!e) continue;
        placeInSlot(*e, *correctSlot);
        if (e->name == h.correctName) {
            e->setActive(true);
            placeMark(h.tick.get(), *e);
            placeMark(h.cross.get(), *e);
            correctSide = option;
        } else {
            e->setActive(false);
        }
    }
    for (engine::Ref<engine::Entity>& option : h.nonCorrect)
        if (engine::Entity* e = option.get()) placeInSlot(*e, *wrongSlot);
    if (h.temp < 0) return;
    engine::Entity& wrong = *h.nonCorrect[size_t(h.temp)];
    wrong.setActive(true);
    placeMark(h.tick1.get(), wrong);
    placeMark(h.cross1.get(), wrong);
    wrongSide = h.nonCorrect[size_t(h.temp)];
}

// Steps 2 to 4 of a pick (step 1, making the level's reveal available, is the level's own):
// the picked option stays, locked; the other slot goes with its option and marks.
template <class H>
void recordPick(H& h, const std::string& name) {
    h.userSelected = name;
    if (h.right && h.right->name == h.userSelected) {
        lockPick(*h.right);
        if (h.LeftButton) h.LeftButton->setActive(false);
    }
    if (h.left && h.left->name == h.userSelected) {
        lockPick(*h.left);
        if (h.RightButton) h.RightButton->setActive(false);
    }
}

// The end of a press or squeeze (levels with `blendCounter`, `isPressed`, `mainButton` and
// `claySfx`), in the step its counter reaches 100: the counter rests at 101 so that no later
// step ends it again, the control and the level's sound go, and the level's own Check judges.
template <class H>
void finishPress(H& h) {
    h.blendCounter = 101;
    h.isPressed = false;
    if (h.mainButton) h.mainButton->setActive(false);
    if (h.claySfx) h.claySfx->stop();
    h.Check();
}

// The verdict, once the level's reveal is over; the hand-off follows after `reloadDelay`.
// No pick at all counts as a wrong one.
template <class H>
void Check(H& h, float reloadDelay = 3.0f) {
    if (!h.userSelected.empty() && h.userSelected == h.correctName) {
        h.Win();
        GameManager::i->Wins();
    } else {
        h.Lose();
        GameManager::i->Lost();
    }
    h.invoke("SceneReload", reloadDelay);
}

template <class H>
void Win(H& h) {
    if (h.ConfettiFx) h.ConfettiFx->play();
    if (h.winSfx) h.winSfx->play();
    fillMarks(h.tick.get(), h.tick1.get(), pickedOption(h.userSelected, h.left.get(), h.right.get()), true);
    results::right(h.world(), h.correctName);
}

template <class H>
void Lose(H& h, engine::Ref<engine::SoundSource>& loseSound) {
    if (loseSound) loseSound->play();
    fillMarks(h.cross.get(), h.cross1.get(), pickedOption(h.userSelected, h.left.get(), h.right.get()), false);
    results::wrongColour(h.world(), h.correctName);
}

}  // namespace morsela::colour
