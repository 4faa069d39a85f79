// The verdict in words, shown on the result line under the score panel until the next scene
// loads (GameManager::showResult). Levels say what happened with one call after their verdict:
//
//   results::right(world, "Orange");          // "Correct!", or "Correct! It's ORANGE!" with
//                                             // colour names on
//   results::wrongColour(world, "Orange");    // "It was ORANGE!"
//   results::line(world, "result.was_cake", false);   // a line of its own: "It was a CAKE!"
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela::results {

// A right answer: "Correct!"; when colour names are shown and `colourName` is given, the
// line names the colour found.
void right(engine::World& world, const std::string& colourName = "");
// A wrong colour answer: the right colour, named.
void wrongColour(engine::World& world, const std::string& colourName);
// The honey-ball level's can fell: a loss, naming the colour that was in the honey.
void canFell(engine::World& world, const std::string& colourName);
// Any line of the tables, green (`right`) or red.
void line(engine::World& world, const std::string& textId, bool right);

}  // namespace morsela::results
