// Test-only levels for driving the game flow before (and apart from) the real levels: the real
// scene "0", prefabs, sounds and settings, with scenes "1" to "15" replaced by a small level
// that starts like a real one, reports a verdict after `delay` seconds and hands off.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "platform/core/World.h"
#include "tests/support/GameRun.h"

namespace morsela::testing {

class TestLevel : public engine::Behaviour {
public:
    int index = 1;
    float delay = 0.5f;
    bool win = true;
    int penalty = -1;  // >= 0: the level takes that many lose points off at its start

    void start() override {
        beginLevel(index);
        if (penalty >= 0) startRoutine(GameManager::i->LostDecrement(penalty));
        invoke("Finish", delay);
    }
    void Finish() {
        if (win) GameManager::i->Wins();
        else GameManager::i->Lost();
        handOffAfter(index);
    }
    static const engine::BehaviourType& Type() {
        static const auto type = engine::BehaviourType::make<TestLevel>(
            "TestLevel",
            {engine::field("index", &TestLevel::index), engine::field("delay", &TestLevel::delay),
             engine::field("win", &TestLevel::win), engine::field("penalty", &TestLevel::penalty)},
            {engine::operation("Finish", &TestLevel::Finish)});
        return type;
    }
    const engine::BehaviourType& type() const override { return Type(); }
};

struct FlowContentOptions {
    float delay = 0.5f;
    int penaltyScene = 0;  // the scene whose level takes `penalty` points off
    int penalty = 0;
    int losingScene = 0;  // the scene whose level reports a loss; every other one a win
};

// A content folder of its own for one test.
inline std::string makeFlowContent(const FlowContentOptions& options = {}) {
    namespace fs = std::filesystem;
    engine::BehaviourRegistry::add(TestLevel::Type());
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("flow-content");
    for (const char* item : {"sounds.json", "materials.json", "game.json", "prefabs", "lang"})
        fs::create_symlink(real / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(real / "scenes" / "0.json", root / "scenes" / "0.json");
    for (int scene = 1; scene <= 15; ++scene) {
        nlohmann::json level = {{"type", "TestLevel"}, {"index", scene}, {"delay", options.delay}};
        if (scene == options.penaltyScene) level["penalty"] = options.penalty;
        if (scene == options.losingScene) level["win"] = false;
        nlohmann::json file = {
            {"entities",
             {{{"name", "Level"}, {"behaviours", {level}}},
              {{"name", "Camera"}, {"position", {0, 2, -8}}, {"components", {{"Camera", nlohmann::json::object()}}}}}}};
        std::ofstream(root / "scenes" / (std::to_string(scene) + ".json")) << file.dump(1);
    }
    return root.string();
}

}  // namespace morsela::testing
