// What every level does with the game state at its start and when its round is over.
//
//   void start() override {
//       beginLevel(9);                                   // "Scene" = 9
//       toy = progressIndex("PopIt", int(toys.size()));  // this visit's variant
//   }
//   void SceneReload() {
//       advanceProgress("PopIt", int(toys.size()));      // step 1: the level's own key
//       handOff(10);                                     // steps 2-5: next level or the loading screen
//   }
#pragma once

#include <string>

namespace morsela {

// The level's own scene index becomes GameManager::i->sceneName and is stored under "Scene".
void beginLevel(int sceneIndex);

// The variant a progress key holds, for `variants` variants. A stored index that does not fit
// (the content was shortened, the file was edited) reads as 0.
int progressIndex(const std::string& key, int variants);

// Advances a progress key: index + 1, or 0 after the last.
void advanceProgress(const std::string& key, int variants);

// The hand-off once a round is over: a level finished (LevelInc), one more hand-off counted,
// and the next level loaded — every third hand-off of a run by way of the loading screen,
// with the score panel hidden until it has played.
void handOff(int nextScene);

}  // namespace morsela
