/*
 * Reads and writes three on/off settings as 0 or 1 in the settings store. Sound and music are
 * stored inverted, as Mute and MusicOff, so that an absent key leaves them on, while colour names
 * start off. Sound alone also has a live state in the mixer, which setSoundOn changes together
 * with the key.
 */
#include "game/PlayerSettings.h"

#include <cassert>

#include "game/SaveKeys.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

namespace {

engine::SettingsStore& store(const engine::World& world) {
    assert(world.services.settings && "the player's settings live in a running game's settings store");
    return *world.services.settings;
}

// A kept flag: 1 is on; anything else (absent, an edited file) reads as the default, off.
bool flag(const engine::World& world, const keys::Key& key) { return store(world).getInt(key.name) == 1; }
void setFlag(const engine::World& world, const keys::Key& key, bool on) { store(world).setInt(key.name, on ? 1 : 0); }

}  // namespace

// Asks the mixer and not the key; with no sound service, sound counts as on.
bool soundOn(const engine::World& world) { return !(world.services.sound && world.services.sound->isMuted()); }

void setSoundOn(engine::World& world, bool on) {
    // Written even when there is no sound service, so the choice is still kept for later runs.
    setFlag(world, keys::Mute, !on);
    if (world.services.sound) world.services.sound->setMuted(!on);
}

bool musicOn(const engine::World& world) { return !flag(world, keys::MusicOff); }
void setMusicOn(engine::World& world, bool on) { setFlag(world, keys::MusicOff, !on); }

bool colourNamesOn(const engine::World& world) { return flag(world, keys::ColourNames); }
void setColourNamesOn(engine::World& world, bool on) { setFlag(world, keys::ColourNames, on); }

void applyKeptSound(engine::World& world) {
    // This can only mute: a kept 0 does not undo a mute that --mute has set.
    if (flag(world, keys::Mute) && world.services.sound) world.services.sound->setMuted(true);
}

}  // namespace morsela
