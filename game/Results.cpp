/*
 * Builds the line for a round's result and passes it, with whether it was right, to
 * GameManager::showResult. Each function picks a text id, and the colour ones fill in the colour's
 * display text.
 */
#include "game/Results.h"

#include "game/ColourNames.h"
#include "game/GameManager.h"
#include "platform/lang/Lang.h"

namespace morsela::results {

using namespace engine;

namespace {
// Without a string service the id itself is returned and the arguments are dropped.
std::string text(const World& world, const std::string& id, const std::vector<TextArg>& args = {}) {
    return world.services.strings ? world.services.strings->text(id, args) : id;
}

// With no GameManager the result is dropped silently.
void show(const std::string& line, bool isRight) {
    if (GameManager::i) GameManager::i->showResult(line, isRight);
}
}  // namespace

void right(World& world, const std::string& colourName) {
    // A right answer names its colour only if one was given and colour names are on; wrongColour
    // and canFell name it whatever the setting.
    const bool named = !colourName.empty() && GameManager::i && GameManager::i->colourNames.on();
    show(named ? text(world, "result.correct_colour", {{"colour", colourText(world, colourName)}})
               : text(world, "result.correct"),
         true);
}

void wrongColour(World& world, const std::string& colourName) {
    show(text(world, "result.was_colour", {{"colour", colourText(world, colourName)}}), false);
}

void canFell(World& world, const std::string& colourName) {
    show(text(world, "result.can_fell", {{"colour", colourText(world, colourName)}}), false);
}

void line(World& world, const std::string& textId, bool isRight) { show(text(world, textId), isRight); }

}  // namespace morsela::results
