// Runs of the colour levels for their scenario tests: the real scene "0" and the real files of
// the levels a test plays (or patched copies of them), with every other level a small stand-in
// that hands off at once, so that hand-offs can be followed through the chain and the loading
// screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/GameManager.h"
#include "tests/game/FlowContent.h"
#include "tests/support/GameRun.h"

namespace morsela::testing {

using SceneJson = nlohmann::json;
// Changes a colour scene's data before the run: (scene number, its document).
using ScenePatch = std::function<void(int, SceneJson&)>;

// Unpatched content is made once per set of real scenes and shared by the runs that ask for it.
inline std::string colourContent(const std::set<int>& real, const ScenePatch& patch = {}) {
    namespace fs = std::filesystem;
    static std::map<std::set<int>, std::string> plain;
    if (!patch)
        if (auto made = plain.find(real); made != plain.end()) return made->second;
    engine::BehaviourRegistry::add(TestLevel::Type());
    const fs::path source = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("colour-content");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs", "lang"})
        fs::create_symlink(source / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(source / "scenes" / "0.json", root / "scenes" / "0.json");
    for (int scene = 1; scene <= 15; ++scene) {
        const std::string name = std::to_string(scene) + ".json";
        if (real.count(scene) && !patch) {
            fs::create_symlink(source / "scenes" / name, root / "scenes" / name);
        } else if (real.count(scene)) {
            SceneJson doc = SceneJson::parse(std::ifstream(source / "scenes" / name));
            patch(scene, doc);
            std::ofstream(root / "scenes" / name) << doc.dump(1);
        } else {
            SceneJson level = {{"type", "TestLevel"}, {"index", scene}, {"delay", 0.2f}};
            SceneJson doc = {{"entities",
                              {{{"prefab", "score_panel"}},
                               {{"name", "Level"}, {"behaviours", {level}}},
                               {{"name", "Camera"}, {"components", {{"Camera", SceneJson::object()}}}}}}};
            std::ofstream(root / "scenes" / name) << doc.dump(1);
        }
    }
    if (!patch) plain[real] = root.string();
    return root.string();
}

inline bool shown(const engine::Entity* e) { return e && !e->isDestroyed() && e->activeInHierarchy(); }

// One run from the loading screen on, with `settings` stored before it, playing the real
// files of the scenes in `real`.
struct ColourRun {
    std::string data;
    std::unique_ptr<GameRun> run;

    ColourRun(const std::set<int>& real, const std::map<std::string, int>& settings, const std::string& script = "",
              uint64_t seed = 3, const ScenePatch& patch = {}) {
        data = tempDir("colour");
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(
            GameRunOptions{.content = colourContent(real, patch), .dataDir = data, .script = script, .seed = seed});
    }
    GameRun* operator->() { return run.get(); }
    int stored(const std::string& key) const { return std::get<int>(storedValue(data, key)); }
    template <class H>
    H* handler() {
        return run->world().findBehaviour<H>();
    }

    // Plays the frame after the loading screen has come up for the run's third hand-off and
    // checks it: three hand-offs counted, `nextScene` named, the score panel hidden till it loads.
    void checkThirdHandOff(int nextScene) {
        SCOPED_TRACE("the third hand-off, towards scene " + std::to_string(nextScene));
        run->frame();
        EXPECT_EQ(GameManager::i->counter, 3);
        EXPECT_EQ(GameManager::i->sceneName, nextScene);
        EXPECT_FALSE(shown(run->find("/GameManager/ScorePanel")));
    }

    // A pick made as a player's mouse makes it: the pointer pressed and released over a UI
    // element's centre, one frame each.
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

// A visit to a level with a progress key: the index stored before it, the variant the visit
// plays, and the index stored once it hands off.
struct VariantCase {
    int stored, played, after;
};

// "Stored4", "StoredMinus1": a variant case named by the index stored before the visit.
inline std::string storedName(const ::testing::TestParamInfo<VariantCase>& info) {
    const int stored = info.param.stored;
    return "Stored" + std::string(stored < 0 ? "Minus" : "") + std::to_string(std::abs(stored));
}

inline float fill(const engine::Entity* mark) {
    const engine::UIImage* image = mark ? mark->get<engine::UIImage>() : nullptr;
    return image ? image->fillAmount : -1.0f;
}

// Every colour that an option of the colour scenes can show.
inline const std::vector<std::string>& allColours() {
    static const std::vector<std::string> names{"Red", "Blue", "Green", "Yellow", "Purple", "Orange", "Pink"};
    return names;
}

// A script line that clicks whichever colour but `colour` is shown now: the wrong answer.
inline std::string clickAnyBut(const std::string& colour) {
    std::string line = "click-any";
    for (const std::string& name : allColours())
        if (name != colour) line += " " + name;
    return line + "\n";
}

inline std::string clickAnyColour() { return clickAnyBut(""); }

// A script line that clicks whichever of these options is shown now, by their paths under
// either slot (the option names are also the names of world objects in some of the scenes).
inline std::string clickAnyOption(const std::vector<std::string>& names) {
    std::string line = "click-any";
    for (const std::string& name : names)
        for (const char* slot : {"/Canvas/LeftButton/", "/Canvas/RightButton/"}) line += std::string(" ") + slot + name;
    return line + "\n";
}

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

namespace morsela::testing {

// What the tests read of a colour round, whichever handler plays it.
struct RoundView {
    engine::Entity *LeftButton = nullptr, *RightButton = nullptr, *left = nullptr, *right = nullptr;
    engine::Entity *mainButton = nullptr, *tick = nullptr, *cross = nullptr, *tick1 = nullptr, *cross1 = nullptr;
    std::vector<engine::Entity*> correct, nonCorrect;
    int rand = -1, temp = -1, mainMat = -1, blendCounter = -1;
    bool isPressed = false;
    std::string correctName, userSelected;
    engine::ParticleEffect* confetti = nullptr;
    engine::SoundSource *win = nullptr, *lose = nullptr, *clay = nullptr;
};

template <class H>
RoundView viewOf(H& h) {
    RoundView v;
    v.LeftButton = h.LeftButton.get();
    v.RightButton = h.RightButton.get();
    v.left = h.left.get();
    v.right = h.right.get();
    v.mainButton = h.mainButton.get();
    v.tick = h.tick.get();
    v.cross = h.cross.get();
    v.tick1 = h.tick1.get();
    v.cross1 = h.cross1.get();
    for (auto& e : h.correct) v.correct.push_back(e.get());
    for (auto& e : h.nonCorrect) v.nonCorrect.push_back(e.get());
    v.rand = h.rand;
    v.temp = h.temp;
    v.mainMat = h.mainMat;
    v.blendCounter = h.blendCounter;
    v.isPressed = h.isPressed;
    v.correctName = h.correctName;
    v.userSelected = h.userSelected;
    v.confetti = h.ConfettiFx.get();
    v.win = h.winSfx.get();
    v.lose = h.loseSfx.get();
    v.clay = h.claySfx.get();
    return v;
}

}  // namespace morsela::testing
