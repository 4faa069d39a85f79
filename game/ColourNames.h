// Colour names for players who tell some colours apart with difficulty: with the player's
// setting keys::ColourNames on, every colour swatch (a button whose child "Name" is a text
// label) writes its colour's name under the swatch, dark or light by the swatch's brightness.
//
//   ColourNames names;                 // one per run, kept by the persistent GameManager
//   names.follow(world);               // every frame: the setting, and each newly loaded scene
//   if (names.on()) ...                // a verdict names the colour found
//   colourTextId("Orange");            // "colour.orange"
//
// The setting is read again in the first frame after any write to the store (and after each
// scene load), so a change made on the pause panel shows in the next frame while a frame with
// no write asks the file nothing; swatches are written only when the setting or the scene
// changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/World.h"

namespace morsela {

// The string table id of a colour named as the game's options are ("Orange", "Red").
std::string colourTextId(const std::string& colourName);
// That colour's name in the player's language ("ORANGE"); the option's own name when the
// tables have none.
std::string colourText(const engine::World& world, const std::string& colourName);

// Whether text on a swatch of `colour` should be dark (a light swatch) rather than white.
bool darkTextOn(const engine::Color& colour);

class ColourNames {
public:
    void follow(engine::World& world);
    bool on() const { return on_; }

    // Shows or hides the names on every swatch of the scene, active or not.
    static void apply(engine::World& world, bool on);

private:
    bool on_ = false;
    bool applied_ = false;
    uint64_t appliedLoads_ = 0;
    uint64_t readRevision_ = 0;  // the store's revision when the setting was last read
};

}  // namespace morsela
