#include "game/LevelFlow.h"

#include "game/GameManager.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }
}  // namespace

void beginLevel(int sceneIndex) {
    GameManager::i->sceneName = sceneIndex;
    GameManager::i->SceneUpdate();
}

int progressIndex(const std::string& key, int variants) {
    const int stored = store().getInt(key);
    return stored >= 0 && stored < variants ? stored : 0;
}

void advanceProgress(const std::string& key, int variants) {
    const int index = progressIndex(key, variants);
    store().setInt(key, index + 1 < variants ? index + 1 : 0);
}

void handOff(int nextScene) {
    GameManager& g = *GameManager::i;
    g.LevelInc();
    g.counter += 1;
    if (g.counter % 3 != 0) {
        World::active().requestScene(std::to_string(nextScene));
        return;
    }
    if (g.scorePanel) g.scorePanel->setActive(false);
    g.sceneName = nextScene;
    World::active().requestScene("0");
}

}  // namespace morsela
