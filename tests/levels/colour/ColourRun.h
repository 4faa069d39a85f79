// Runs of the colour levels for their scenario tests: the real scenes "0", "3" and "4" (or a
// patched copy of a colour scene), with every other level a small stand-in that hands off at
// once, so that hand-offs can be followed through the chain and the loading screen.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "tests/game/FlowContent.h"
#include "tests/support/GameRun.h"

namespace morsela::testing {

using SceneJson = nlohmann::json;
// Changes a colour scene's data before the run: (scene number, its document).
using ScenePatch = std::function<void(int, SceneJson&)>;

inline std::string colourContent(const ScenePatch& patch = {}) {
    namespace fs = std::filesystem;
    static std::string plain;
    if (!patch && !plain.empty()) return plain;
    engine::BehaviourRegistry::add(TestLevel::Type());
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("colour-content");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs"})
        fs::create_symlink(real / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(real / "scenes" / "0.json", root / "scenes" / "0.json");
    for (int scene = 1; scene <= 15; ++scene) {
        const fs::path file = root / "scenes" / (std::to_string(scene) + ".json");
        if (scene == 3 || scene == 4) {
            if (!patch) {
                fs::create_symlink(real / "scenes" / file.filename(), file);
                continue;
            }
            SceneJson doc = SceneJson::parse(std::ifstream(real / "scenes" / file.filename()));
            patch(scene, doc);
            std::ofstream(file) << doc.dump(1);
            continue;
        }
        SceneJson level = {{"type", "TestLevel"}, {"index", scene}, {"next", scene % 15 + 1}, {"delay", 0.2f}};
        SceneJson doc = {{"entities", {{{"prefab", "score_panel"}},
                                       {{"name", "Level"}, {"behaviours", {level}}},
                                       {{"name", "Camera"}, {"components", {{"Camera", SceneJson::object()}}}}}}};
        std::ofstream(file) << doc.dump(1);
    }
    if (!patch) plain = root.string();
    return root.string();
}

// One run from the loading screen on, with `settings` stored before it.
struct ColourRun {
    std::string data;
    std::unique_ptr<GameRun> run;

    ColourRun(const std::map<std::string, int>& settings, const std::string& script, uint64_t seed = 3,
              const ScenePatch& patch = {}) {
        data = tempDir("colour");
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(GameRunOptions{.content = colourContent(patch), .dataDir = data,
                                                       .script = script, .seed = seed});
    }
    GameRun* operator->() { return run.get(); }
    int stored(const std::string& key) const { return std::get<int>(storedValue(data, key)); }
    template <class H> H* handler() { return run->world().findBehaviour<H>(); }
};

inline bool shown(const engine::Entity* e) { return e && !e->isDestroyed() && e->activeInHierarchy(); }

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
