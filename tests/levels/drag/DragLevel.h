// A run of the real game for one drag level: the real scene file of that level (and of any
// other scene asked for), the small test levels of tests/game/FlowContent.h for the rest, so
// hand-offs can be followed through the loading screen.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/FlowContent.h"

namespace morsela::testing {

inline std::string dragContent(const std::vector<int>& realScenes) {
    namespace fs = std::filesystem;
    const std::string content = makeFlowContent();
    for (int scene : realScenes) {
        const fs::path file = fs::path(content) / "scenes" / (std::to_string(scene) + ".json");
        fs::remove(file);
        fs::create_symlink(fs::path(MORSELA_SOURCE_DIR "/content/scenes") / file.filename(), file);
    }
    fs::create_symlink(MORSELA_SOURCE_DIR "/content/materials", fs::path(content) / "materials");
    return content;
}

struct DragLevel {
    int scene;
    std::string data = tempDir("drag");
    std::unique_ptr<GameRun> run;

    // Starts a run whose loading screen brings `startScene` (the level itself unless given).
    DragLevel(int level, const std::string& script, std::map<std::string, int> settings = {}, int startScene = -1,
              uint64_t seed = 1)
        : scene(level) {
        settings["Scene"] = startScene < 0 ? level : startScene;
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(
            GameRunOptions{.content = dragContent({level}), .dataDir = data, .script = script, .seed = seed});
    }
    bool loaded() { return run->ok() && run->untilScene(std::to_string(scene), 30.0); }
    // Runs until the level has handed off (another scene is current).
    bool untilHandOff(double maxSeconds) {
        return run->until([&] { return run->scene() != std::to_string(scene); }, maxSeconds);
    }
    int stored(const std::string& key) { return std::get<int>(storedValue(data, key)); }
};

}  // namespace morsela::testing
