// What the object-choice level tests share: a run of the real content that starts at one level
// (the first loading sequence brings it), and a run of the game's test levels around one real
// level scene, for its hand-off through the level chain.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "tests/game/FlowContent.h"

namespace morsela::testing {

struct ObjectLevel {
    int scene;
    std::string data = tempDir("objects");
    std::unique_ptr<GameRun> run;

    ObjectLevel(int sceneIndex, const std::string& script, std::map<std::string, int> settings = {}, uint64_t seed = 1)
        : scene(sceneIndex) {
        settings["Scene"] = scene;
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(GameRunOptions{.dataDir = data, .script = script, .seed = seed});
    }
    // Runs until the level has loaded and played its first frame (its set-up is done).
    bool loaded() {
        if (!run->ok() || !run->untilScene(std::to_string(scene), 10.0)) return false;
        run->frame();
        return true;
    }
    template <class H> H& handler() { return *run->world().findBehaviour<H>(); }
    engine::Entity& find(const std::string& pathOrName) {
        engine::Entity* e = run->find(pathOrName);
        EXPECT_NE(e, nullptr) << pathOrName;
        return *e;
    }
    // Runs until `done` holds; the game time then.
    double until(const std::function<bool()>& done, double maxSeconds, const char* what) {
        EXPECT_TRUE(run->until(done, maxSeconds)) << what << " never came";
        return run->time();
    }
};

// A content folder of test levels with the real scene `scene` (and the real materials) in it.
inline std::string flowContentWith(int scene) {
    namespace fs = std::filesystem;
    const std::string content = makeFlowContent();
    const fs::path file = fs::path(content) / "scenes" / (std::to_string(scene) + ".json");
    fs::remove(file);
    fs::create_symlink(MORSELA_SOURCE_DIR "/content/scenes/" + std::to_string(scene) + ".json", file);
    fs::create_symlink(MORSELA_SOURCE_DIR "/content/materials", fs::path(content) / "materials");
    return content;
}

// The keys a play stored, in order, with no repeats.
inline std::vector<std::string> keysStored(const Trace& trace) {
    std::vector<std::string> keys;
    for (const auto& e : eventsOf(trace, "set")) {
        const std::string key = e["key"].get<std::string>();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return keys;
}

}  // namespace morsela::testing
