// What the object-choice level tests share: a run of the real content that starts at one level
// (the first loading sequence brings it), and a run of the game's test levels around one real
// level scene, for its hand-off through the level chain.
//
//   for (const HandOffCase& c : {HandOffCase{8, {"0", "8", "9"}}, HandOffCase{6, {"0", "6", "7", "8", "0"}}}) {
//       SCOPED_TRACE("from " + std::to_string(c.startScene));
//       HandOff h{.content = flowContentWith(8), .level = 8, .next = 9, .script = answerThenPress("No")};
//       ASSERT_NO_FATAL_FAILURE(h.play(c, 12.0));
//       EXPECT_EQ(eventsOf(h.trace, "set", "key", "Hydraulic").size(), 1u);
//   }
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    template <class H>
    H& handler() {
        return *run->world().findBehaviour<H>();
    }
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

// A run's start and the scenes it loads up to the level's hand-off: straight on from the level
// itself, or by way of the loading screen on a run's third hand-off.
struct HandOffCase {
    int startScene;
    std::vector<std::string> scenes;
};

// One level's hand-off in a run of `content` that starts at a case's scene. The level plays
// `script` until another scene is current; one hand-off is counted, and one by way of the
// loading screen carries `next` there with the score panel hidden.
struct HandOff {
    std::string content;
    int level;
    int next;
    std::string script{};
    std::function<void(GameRun&)> whilePlaying{};  // after the level has loaded, before the hand-off
    std::string data{};
    double arrived = -1.0;  // the level loaded
    Trace trace{};

    void play(const HandOffCase& c, double maxSeconds) {
        const std::string name = std::to_string(level);
        data = tempDir("handoff-" + name);
        seedSettings(data, {{"Scene", c.startScene}});
        GameRun run({.content = content, .dataDir = data, .script = script});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene(name, 20.0));
        const int before = GameManager::i->counter;
        arrived = run.time();
        if (whilePlaying) { ASSERT_NO_FATAL_FAILURE(whilePlaying(run)); }
        ASSERT_TRUE(run.until([&] { return run.scene() != name; }, maxSeconds));
        EXPECT_EQ(GameManager::i->counter, before + 1);
        if (c.scenes.back() == "0") {
            EXPECT_EQ(GameManager::i->sceneName, next);
            EXPECT_FALSE(GameManager::i->scorePanel->activeSelf());
        }
        trace = run.finish();
        EXPECT_EQ(scenesLoaded(trace), c.scenes);
    }
    // When the last scene of the case loaded.
    double handedOffAt(const HandOffCase& c) const { return eventTimes(trace, "scene", "name", c.scenes.back()).back(); }
};

// The last verdict ("Win" or "Lose" stored) after `after`, with its key; -1 when there was none.
inline std::pair<double, std::string> lastVerdict(const Trace& trace, double after) {
    std::pair<double, std::string> verdict{-1.0, ""};
    for (const auto& e : eventsOf(trace, "set"))
        if ((e["key"] == "Win" || e["key"] == "Lose") && e["t"].get<double>() > after)
            verdict = {e["t"].get<double>(), e["key"].get<std::string>()};
    return verdict;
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
