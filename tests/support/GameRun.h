// GameRun: the real game, run headless in the test process on the virtual clock, with the
// game's behaviours, a fresh data folder and an optional input script — the same pointer path
// a player's mouse takes. Shared by the game-flow and level scenario tests.
//
//   GameRun run({.dataDir = tempDir("flow"), .script = "click NextButton\n"});
//   ASSERT_TRUE(run.ok());
//   ASSERT_TRUE(run.untilScene("1", 10.0));
//   auto trace = run.finish();                       // every trace event, parsed
//   EXPECT_EQ(eventTimes(trace, "scene", "1")[0], 5.5);
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsHandler.h"
#include "app/GameBehaviours.h"
#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "game/Language.h"
#include "game/SaveKeys.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/RunLoop.h"

namespace morsela::testing {

// Events of the virtual clock land on frame boundaries: one frame of slack either way.
inline constexpr double kFrameSlack = 1.0 / 60.0 + 1e-6;
// Tweens, timed calls and routines end on the first frame at or after their time: a span
// between two such events is exact up to the trace's rounding (3 decimals, each end).
inline constexpr double kTraceRounding = 0.001 + 1e-6;

// Writes settings into a data folder before a run, as an earlier run would have.
inline void seedSettings(const std::string& dataDir, const std::map<std::string, int>& values,
                         const std::map<std::string, std::string>& strings = {}) {
    engine::SettingsOpenResult opened = engine::SettingsStore::open(dataDir);
    for (auto& [key, value] : values) opened.store.setInt(key, value);
    for (auto& [key, value] : strings) opened.store.setString(key, value);
}

inline engine::SettingValue storedValue(const std::string& dataDir, const std::string& key, bool asString = false) {
    engine::SettingsOpenResult opened = engine::SettingsStore::open(dataDir);
    if (asString) return opened.store.getString(key);
    return opened.store.getInt(key);
}

struct GameRunOptions {
    std::string content = MORSELA_SOURCE_DIR "/content";
    std::string dataDir{};  // required: every run gets its own save data
    std::string script{};   // input script text; "" for none
    std::string ads = "watch";
    uint64_t seed = 1;
    bool autoplay = false;                       // the built-in player's input for every scene (content/autoplay)
    std::string language{};                      // --lang; "" for the kept choice, else the system's, else English
    std::vector<std::string> systemLanguages{};  // none by default, whatever the test machine's locale
    bool mute = false;                           // --mute
};

using Trace = std::vector<nlohmann::json>;

class GameRun {
public:
    explicit GameRun(const GameRunOptions& options) {
        registerGameBehaviours();
        AdsHandler::timeStore = 0.0f;  // a new process starts its pacing clock at 0
        engine::RuntimeOptions o;
        o.contentRoot = options.content;
        o.dataDir = options.dataDir;
        o.seed = options.seed;
        o.ads = options.ads;
        o.autoplay = options.autoplay;
        o.missingSceneFallback = std::to_string(kFirstLevel);  // as the program does
        o.recordSounds = true;  // runtime().audio().recordedStarts(): what a player would hear
        o.language = options.language;
        o.systemLanguages = options.systemLanguages;
        o.mute = options.mute;
        o.languageKey = kLanguageKey;  // as the game's command line sets it
        o.musicOffKey = keys::MusicOff.name;
        o.tracePath = options.dataDir + "/trace.jsonl";
        tracePath_ = o.tracePath;
        if (!options.script.empty()) {
            o.scriptPath = options.dataDir + "/input.script";
            std::ofstream(o.scriptPath) << options.script;
        }
        runtime_ = std::make_unique<engine::Runtime>(o);
        ok_ = runtime_->start();
    }
    ~GameRun() {
        if (!finished_) finish();
    }

    bool ok() const { return ok_; }
    engine::Runtime& runtime() { return *runtime_; }
    engine::World& world() { return runtime_->world(); }
    double time() const { return runtime_->world().time; }
    const std::string& scene() const { return runtime_->world().currentScene(); }

    void frame() { runtime_->frame(kFrame); }
    void seconds(double s) { runFor(*runtime_, s); }
    // Runs frames until `done` holds (checked after each frame); false after `maxSeconds`.
    bool until(const std::function<bool()>& done, double maxSeconds) { return runUntil(*runtime_, done, maxSeconds); }
    bool untilScene(const std::string& name, double maxSeconds) {
        return until([&] { return scene() == name; }, maxSeconds);
    }

    // An entity by path ("/Canvas/NextButton") or by name, active or not.
    engine::Entity* find(const std::string& pathOrName) {
        if (!pathOrName.empty() && pathOrName[0] == '/') return world().findByPath(pathOrName);
        engine::Entity* found = nullptr;
        world().forEachEntity([&](engine::Entity& e) {
            if (!found && !e.isDestroyed() && e.name == pathOrName) found = &e;
        });
        return found;
    }

    // Ends the run (the quit event) and returns the whole trace.
    Trace finish() {
        finished_ = true;
        runtime_->finish();
        Trace events;
        std::ifstream in(tracePath_);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) events.push_back(nlohmann::json::parse(line));
        return events;
    }

private:
    std::unique_ptr<engine::Runtime> runtime_;
    std::string tracePath_;
    bool ok_ = false;
    bool finished_ = false;
};

// Trace helpers: events of one kind, optionally with one field equal to a value.
inline Trace eventsOf(const Trace& trace, const std::string& ev, const std::string& key = "",
                      const nlohmann::json& value = nullptr) {
    Trace out;
    for (const auto& e : trace)
        if (e.value("ev", "") == ev && (key.empty() || (e.contains(key) && e[key] == value))) out.push_back(e);
    return out;
}

inline std::vector<double> eventTimes(const Trace& trace, const std::string& ev, const std::string& key = "",
                                      const nlohmann::json& value = nullptr) {
    std::vector<double> times;
    for (const auto& e : eventsOf(trace, ev, key, value)) times.push_back(e["t"].get<double>());
    return times;
}

// The scenes loaded, in order.
inline std::vector<std::string> scenesLoaded(const Trace& trace) {
    std::vector<std::string> names;
    for (const auto& e : eventsOf(trace, "scene")) names.push_back(e["name"].get<std::string>());
    return names;
}

}  // namespace morsela::testing
