// The player's own settings — Sound, Music, Colour names — kept at once under their keys in
// game/SaveKeys.h and holding in every later run. The pause panel and the window's M key change
// them; the music and the colour names read their keys and follow a change while the game runs.
//
//   morsela::setSoundOn(world(), !morsela::soundOn(world()));   // the M key: kept, heard at once
//   if (morsela::colourNamesOn(world())) showNames();
//
// Sound is the mixer's mute, so a run started with --mute shows Sound off although nothing of
// it is kept; turning Sound on or off from there keeps the choice as usual.
#pragma once

#include "platform/core/World.h"

namespace morsela {

bool soundOn(const engine::World& world);
void setSoundOn(engine::World& world, bool on);
bool musicOn(const engine::World& world);
void setMusicOn(engine::World& world, bool on);
bool colourNamesOn(const engine::World& world);
void setColourNamesOn(engine::World& world, bool on);

// The kept Sound setting, applied to the mixer as the game starts (--mute may have muted it
// already, for that run).
void applyKeptSound(engine::World& world);

}  // namespace morsela
