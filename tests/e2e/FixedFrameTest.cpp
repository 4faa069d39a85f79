// The game's frame is a fixed 1/60 s whatever display rate --fps pretends: the swipe level,
// whose ball takes a push every frame it is dragged, ends the same swipe on the same prize at
// 30, 60 and 144 frames a second, with the very same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "tests/e2e/GameProcess.h"

using namespace morsela::testing;

namespace {

// The loading screen brings scene 13 first; then a swipe up from the ball to `toAndSeconds`
// ("Y SECONDS", reference pixels).
GameProcess swipeAt(int fps, const std::string& toAndSeconds) {
    GameLaunch launch;
    launch.prepare = [toAndSeconds](const std::string& dataDir) {
        engine::SettingsOpenResult opened = engine::SettingsStore::open(dataDir);
        opened.store.setInt("Scene", 13);
        std::ofstream(dataDir + "/swipe.script") << "wait-scene 13\nwait 1.2\ndrag 540 520 540 " << toAndSeconds << "\n";
    };
    launch.args = {"--fps", std::to_string(fps), "--seed", "4", "--quit-after", "25", "--script", "{data}/swipe.script"};
    return runGame(launch);
}

// What the swipe ended on: the verdict key and the level's log line ("Gift", "bomb", ...).
std::string outcome(const std::vector<nlohmann::json>& events) {
    std::string verdict, line;
    for (const auto& e : events) {
        if (e["ev"] == "set" && (e["key"] == "Win" || e["key"] == "Lose") && verdict.empty())
            verdict = e["key"].get<std::string>() + " at " + std::to_string(e["t"].get<double>());
        const bool levelLine =
            e["ev"] == "log" && e["text"] != "LoadingComplete" && e["text"].get<std::string>().rfind("seed ", 0) != 0;
        if (levelLine && line.empty()) line = e["text"];
    }
    return verdict + " / " + line;
}

}  // namespace

TEST(FixedFrame, TheSameSwipeEndsTheSameAtEveryDisplayRate) {
    // Quick flicks that stop on the start mat, the first bomb and the diamond.
    const std::pair<const char*, const char*> swipes[] = {
        {"720 0.1", "Entered"}, {"1070 0.2", "bomb"}, {"1770 0.15", "Diamond"}};
    for (const auto& [swipe, line] : swipes) {
        SCOPED_TRACE(std::string("a swipe to ") + swipe + " s");
        GameProcess at60 = swipeAt(60, swipe);
        const std::vector<nlohmann::json> events = parse(at60.trace);
        ASSERT_FALSE(events.empty());
        EXPECT_NE(outcome(events).find(std::string(" / ") + line), std::string::npos) << outcome(events);
        EXPECT_EQ(count(events, {{"ev", "scene"}, {"name", "14"}}), 1) << "the swipe reached no hand-off";
        EXPECT_NE(outcome(events).substr(0, 3), " / ") << "the swipe reached no verdict";
        for (int fps : {30, 144}) {
            GameProcess other = swipeAt(fps, swipe);
            EXPECT_EQ(outcome(parse(other.trace)), outcome(events)) << "at " << fps << " frames a second";
            EXPECT_EQ(other.trace, at60.trace) << "at " << fps << " frames a second";
        }
    }
}
