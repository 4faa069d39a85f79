/*
 * Ties a visit of a level to the saved progress and to the run's hand-off count. Progress reads go
 * through readRemembered, which also notes the value on the GameManager, and progressPlayed hands
 * out those notes. When a round is over, handOffAfter counts it and requests the next scene.
 */
#include "game/LevelFlow.h"

#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }

// Remembered on the game state, which lives as long as the run.
int readRemembered(const std::string& key) {
    const int stored = store().getInt(key);
    GameManager* g = GameManager::i.get();
    if (!g) return stored;
    const uint64_t visit = World::active().sceneLoads();
    // A changed load count means a new visit, so the first read after a load clears the notes of
    // the visit before.
    if (g->playedVisit != visit) {
        g->playedVisit = visit;
        g->playedFrom.clear();
    }
    for (const auto& played : g->playedFrom)
        if (played.first == key) return stored;
    // Only the first read of a key is noted, so a read after advanceProgress has written it still
    // leaves the value the visit played from.
    g->playedFrom.emplace_back(key, stored);
    return stored;
}
}  // namespace

void beginLevel(int sceneIndex) {
    GameManager::i->sceneName = sceneIndex;
    GameManager::i->SceneUpdate();
}

int progressIndex(const std::string& key, int variants) {
    const int stored = readRemembered(key);
    return stored >= 0 && stored < variants ? stored : 0;
}

int storedProgress(const std::string& key) { return readRemembered(key); }

std::vector<std::pair<std::string, int>> progressPlayed(const World& world) {
    const GameManager* g = GameManager::i.get();
    // Until this visit reads a key, the list still belongs to an earlier visit and must not be
    // reported.
    if (!g || g->playedVisit != world.sceneLoads()) return {};
    return g->playedFrom;
}

void advanceProgress(const std::string& key, int variants) {
    const int index = progressIndex(key, variants);
    // With 3 variants, 1 becomes 2 and 2 becomes 0; a stored 7 reads as 0, so 1 is written.
    store().setInt(key, index + 1 < variants ? index + 1 : 0);
}

void handOffAfter(int level) {
    const int nextScene = nextLevel(level);
    GameManager& g = *GameManager::i;
    g.LevelInc();
    g.counter += 1;
    // The count already includes this hand-off: from 1 to 2 loads the level directly, from 2 to 3
    // takes the loading screen.
    if (g.counter % 3 != 0) {
        World::active().requestScene(std::to_string(nextScene));
        return;
    }
    if (g.scorePanel) g.scorePanel->setActive(false);
    // LoadingHandler::LoadScene works out the level to load from sceneName, so it has to be set
    // before the loading screen runs.
    g.sceneName = nextScene;
    World::active().requestScene(std::to_string(kLoadingScene));
}

}  // namespace morsela
