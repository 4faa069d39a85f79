// Runs of the merge and clay levels for their scenario tests: the real scene "0" and the real
// files of the levels asked for (or patched copies of them), every other level a small
// stand-in that hands off at once, so that hand-offs can be followed through the chain.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "tests/levels/colour/ColourRun.h"

namespace morsela::testing {

inline std::string colour2Content(const std::set<int>& realScenes, const ScenePatch& patch = {}) {
    namespace fs = std::filesystem;
    engine::BehaviourRegistry::add(TestLevel::Type());
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("colour2-content");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs"})
        fs::create_symlink(real / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(real / "scenes" / "0.json", root / "scenes" / "0.json");
    for (int scene = 1; scene <= 15; ++scene) {
        const fs::path file = root / "scenes" / (std::to_string(scene) + ".json");
        if (realScenes.count(scene)) {
            SceneJson doc = SceneJson::parse(std::ifstream(real / "scenes" / file.filename()));
            if (patch) patch(scene, doc);
            std::ofstream(file) << doc.dump(1);
            continue;
        }
        SceneJson level = {{"type", "TestLevel"}, {"index", scene}, {"next", scene % 15 + 1}, {"delay", 0.2f}};
        SceneJson doc = {{"entities", {{{"prefab", "score_panel"}},
                                       {{"name", "Level"}, {"behaviours", {level}}},
                                       {{"name", "Camera"}, {"components", {{"Camera", SceneJson::object()}}}}}}};
        std::ofstream(file) << doc.dump(1);
    }
    return root.string();
}

// One run from the loading screen on, with `settings` stored before it.
struct Colour2Run {
    std::string data;
    std::unique_ptr<GameRun> run;

    Colour2Run(const std::set<int>& realScenes, const std::map<std::string, int>& settings, const std::string& script,
               uint64_t seed = 3, const ScenePatch& patch = {}) {
        data = tempDir("colour2");
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(GameRunOptions{.content = colour2Content(realScenes, patch),
                                                       .dataDir = data, .script = script, .seed = seed});
    }
    GameRun* operator->() { return run.get(); }
    int stored(const std::string& key) const { return std::get<int>(storedValue(data, key)); }
    template <class H> H* handler() { return run->world().findBehaviour<H>(); }
};

// A script line that clicks whichever of these options is shown now, by their paths under
// either slot (the option names are also the names of world objects in some of these scenes).
inline std::string clickAnyOption(const std::vector<std::string>& names) {
    std::string line = "click-any";
    for (const std::string& name : names)
        for (const char* slot : {"/Canvas/LeftButton/", "/Canvas/RightButton/"}) line += std::string(" ") + slot + name;
    return line + "\n";
}

}  // namespace morsela::testing
