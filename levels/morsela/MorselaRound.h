// The parts of the cake-or-fake round that both of its variants play the same way.
#pragma once

#include "platform/core/World.h"

namespace morsela::round {

// The draw that picks the candidate revealed in a visit: 0 to 10, so child 1 of the object
// root comes up slightly more often (6 in 11) than child 0.
int drawCandidate(engine::World& world);
// Child 0 of the root for an odd draw, child 1 for an even one.
inline size_t candidateIndex(int rand) { return rand % 2 == 1 ? 0 : 1; }

// The picked answer button stays in place, stops its idle pulse, takes no more input and
// springs back to its full size; the other one goes, and the cut button comes up.
void pickAnswer(engine::Entity& picked, engine::Entity* other, engine::Entity* cutButton);

// Fills a right or wrong mark over half a second; `owner`'s SceneReload runs 2 s after.
void fillMark(engine::Behaviour& owner, engine::Entity& mark);

}  // namespace morsela::round
