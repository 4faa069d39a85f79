// The parts of the cake-or-fake round that both of its variants play the same way. The variants
// share no base class; each keeps the round's fields under the same names, and its operations
// of the same names call these steps:
//
//   void OnCakeButtonClicked() { round::pick(*this, "Cake", CakeButton, FakeButton); }
//   void OnPress() { round::press(*this); }
//   void Check() { round::Check(*this); }      // Win or Lose; the mark's fill brings SceneReload
//   void Win() { round::Win(*this); }
//   void Lose() { round::Lose(*this); }
//
// A variant H has: `selected`, `Button` (the cut button), `tempButton`, `tick`, `cross`,
// `temp` (the candidate revealed), `cutSfx`, `isPressed`, `confettiFx`, `loseFx`, and its own
// Win and Lose.
#pragma once

#include <string>

#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "game/Results.h"
#include "platform/core/World.h"

namespace morsela::round {

// The draw that picks the candidate revealed in a visit: 0 to 10, so child 1 of the object
// root comes up slightly more often (6 in 11) than child 0.
int drawCandidate(engine::World& world);
// Child 0 of the root for an odd draw, child 1 for an even one.
inline size_t candidateIndex(int rand) { return rand % 2 == 1 ? 0 : 1; }
// Draws this visit's candidate under `root` into `rand` and shows it.
engine::Ref<engine::Entity> showCandidate(engine::World& world, engine::Entity& root, int& rand);

// The picked answer button stays in place, stops its idle pulse, takes no more input and
// springs back to its full size; the other one goes, and the cut button comes up.
void pickAnswer(engine::Entity& picked, engine::Entity* other, engine::Entity* cutButton);

// Fills a right or wrong mark over half a second; `owner`'s SceneReload runs 2 s after.
void fillMark(engine::Behaviour& owner, engine::Entity& mark);

// The end of a visit of the `played` variant: the next object root is stored under `key` (0
// after the last), a level is finished, and the level cycle's next step (afterMorsela) is
// taken: the variant of the next visit of scene "1" stored under "New", and its scene loaded.
// No hand-off is counted.
void reload(engine::World& world, int objects, const std::string& key, MorselaVariant played);

// The answer given; the picked button's children 0 and 1 are its tick and cross.
template <class H>
void pick(H& h, const std::string& answer, engine::Ref<engine::Entity>& picked, engine::Ref<engine::Entity>& other) {
    h.selected = answer;
    pickAnswer(*picked, other.get(), h.Button.get());
    h.tempButton = picked;
    h.tick = engine::Ref<engine::Entity>::to(*picked->child(0));
    h.cross = engine::Ref<engine::Entity>::to(*picked->child(1));
}

// The cut sound runs while the cut button is held and pauses where it was on a let-go.
template <class H>
void press(H& h) {
    h.isPressed = true;
    if (h.cutSfx) h.cutSfx->play();
}

template <class H>
void release(H& h) {
    h.isPressed = false;
    if (h.cutSfx) h.cutSfx->pause();
}

template <class H>
void Check(H& h) {
    if (h.temp->tag == h.selected) {
        h.Win();
        GameManager::i->Wins();
    } else {
        h.Lose();
        GameManager::i->Lost();
    }
}

// Only the filled mark stays; confetti and its pop on a right answer, the lose sound otherwise.
template <class H>
void Win(H& h) {
    fillMark(h, *h.tick);
    results::right(h.world());
    h.world().destroy(h.cross.entityId());
    if (h.confettiFx) {
        h.confettiFx->play();
        if (engine::SoundSource* pop = h.confettiFx.entity()->template get<engine::SoundSource>()) pop->play();
    }
}

template <class H>
void Lose(H& h) {
    fillMark(h, *h.cross);
    results::line(h.world(), h.temp->tag == "Cake" ? "result.was_cake" : "result.was_fake", false);
    h.world().destroy(h.tick.entityId());
    if (h.loseFx) h.loseFx->play();
}

}  // namespace morsela::round
