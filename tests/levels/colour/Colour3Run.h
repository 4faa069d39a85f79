// Runs of scenes 10, 11 and 12 for their scenario tests: the real scene "0" and whichever of
// the three levels a test plays (patched if it asks), every other level a stand-in that hands
// off at once. Picks by the colour a round has drawn are made as a player's mouse would make
// them: pressed and released over the option on screen.
#pragma once

#include <set>

#include "tests/levels/colour/ColourRun.h"

namespace morsela::testing {

inline std::string colour3Content(const std::set<int>& real, const ScenePatch& patch = {}) {
    namespace fs = std::filesystem;
    engine::BehaviourRegistry::add(TestLevel::Type());
    const fs::path source = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("colour3-content");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs"})
        fs::create_symlink(source / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(source / "scenes" / "0.json", root / "scenes" / "0.json");
    for (int scene = 1; scene <= 15; ++scene) {
        const std::string name = std::to_string(scene) + ".json";
        if (real.count(scene)) {
            SceneJson doc = SceneJson::parse(std::ifstream(source / "scenes" / name));
            if (patch) patch(scene, doc);
            std::ofstream(root / "scenes" / name) << doc.dump(1);
            continue;
        }
        SceneJson level = {{"type", "TestLevel"}, {"index", scene}, {"next", scene % 15 + 1}, {"delay", 0.2f}};
        SceneJson doc = {{"entities", {{{"prefab", "score_panel"}},
                                       {{"name", "Level"}, {"behaviours", {level}}},
                                       {{"name", "Camera"}, {"components", {{"Camera", SceneJson::object()}}}}}}};
        std::ofstream(root / "scenes" / name) << doc.dump(1);
    }
    return root.string();
}

struct Colour3Run {
    std::string data;
    std::unique_ptr<GameRun> run;

    Colour3Run(const std::set<int>& real, const std::map<std::string, int>& settings, const std::string& script = "",
               uint64_t seed = 3, const ScenePatch& patch = {}) {
        data = tempDir("colour3");
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(
            GameRunOptions{.content = colour3Content(real, patch), .dataDir = data, .script = script, .seed = seed});
    }
    GameRun* operator->() { return run.get(); }
    int stored(const std::string& key) const { return std::get<int>(storedValue(data, key)); }
    template <class H> H* handler() { return run->world().findBehaviour<H>(); }

    // The pointer pressed and released over a UI element's centre, one frame each.
    void click(const engine::Entity& e) {
        const engine::UiNode* node = run->runtime().uiLayout().find(e.id());
        ASSERT_TRUE(node) << e.path() << " is not on screen";
        const glm::vec2 at = node->rect.center();
        run->runtime().pointerFromDevice(at, true);
        run->frame();
        run->runtime().pointerFromDevice(at, false);
        run->frame();
    }
};

// The option of a laid-out round: the right one, or the wrong one beside it.
template <class H>
engine::Entity* optionOf(H& h, bool right) {
    const bool rightOnRight = h.rand == 1;
    return (right == rightOnRight ? h.right : h.left).get();
}

// Walks a scene document's entities, depth first, with each one's path.
inline void forEachSceneEntity(SceneJson& list, const std::string& parent,
                               const std::function<void(SceneJson&, const std::string&)>& fn) {
    for (SceneJson& e : list) {
        const std::string path = parent + "/" + e.value("name", e.value("prefab", ""));
        fn(e, path);
        if (e.contains("children")) forEachSceneEntity(e["children"], path, fn);
    }
}

inline SceneJson& roundBehaviour(SceneJson& doc) {
    for (SceneJson& e : doc["entities"])
        if (e.value("name", "") == "Round") return e["behaviours"][0];
    throw std::runtime_error("no Round entity");
}

}  // namespace morsela::testing
