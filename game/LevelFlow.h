// What every level does with the game state at its start and when its round is over.
//
//   void start() override {
//       beginLevel(9);                                   // "Scene" = 9
//       toy = progressIndex("PopIt", int(toys.size()));  // this visit's variant
//   }
//   void SceneReload() {
//       advanceProgress("PopIt", int(toys.size()));      // step 1: the level's own key
//       handOffAfter(9);                                 // steps 2-5: scene 10 or the loading screen
//   }
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace morsela {

// The level's own scene index becomes GameManager::i->sceneName and is stored under "Scene".
void beginLevel(int sceneIndex);

// The variant a progress key holds, for `variants` variants. A stored index that does not fit
// (the content was shortened, the file was edited) reads as 0.
int progressIndex(const std::string& key, int variants);

// A stored value that a level plays from but that is no index into its content (the rope's
// plate of the last visit), read as it is and remembered like a progress key.
int storedProgress(const std::string& key);

// What this visit of the running scene plays from: each key read through progressIndex or
// storedProgress, with the value stored under it at the first read, in the order read. For
// reports on a level that went wrong (the autoplay watch).
std::vector<std::pair<std::string, int>> progressPlayed(const engine::World& world);

// Advances a progress key: index + 1, or 0 after the last.
void advanceProgress(const std::string& key, int variants);

// The hand-off once a round of `level` is over: a level finished (LevelInc), one more hand-off
// counted, and the level after it in the cycle (LevelCycle.h) loaded — every third hand-off of
// a run by way of the loading screen, with the score panel hidden until it has played.
void handOffAfter(int level);

}  // namespace morsela
