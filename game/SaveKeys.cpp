/*
 * Builds the list of keys once, on the first call, and finds a key by a linear search that matches
 * its name exactly, case included.
 */
#include "game/SaveKeys.h"

#include <cstring>

namespace morsela::keys {

const std::vector<Key>& all() {
    static const std::vector<Key> keys = {
        Win,        Lose,         Scene,     MorselaLevel, Val,       Mute,          MusicOff,      ColourNames,
        Language,   HintHoldCut,  HintMerge, HintSquish,   HintSweep, HintRope,      HintSwipe,     AdsCount,
        AdsNumber,  RewardUnlock, New,       MorselaNew,   Morsela,   CatchTheGlass, GuessTheColor, SpongeColor,
        ColorMerge, Clay,         Hydraulic, PopIt,        Orbeez,    SoapCutting,   Random,        Box};
    return keys;
}

const Key* find(const char* name) {
    // RewardUnlock is in the list with an empty name, so without this test an empty name would
    // find it.
    if (!name || !*name) return nullptr;
    for (const Key& key : all())
        if (std::strcmp(key.name, name) == 0) return &key;
    return nullptr;
}

}  // namespace morsela::keys
