// Same seed and script, same run: the real program, started twice as its own process with fresh
// save data each time, writes the same trace byte for byte; another seed writes another one.
//
// The fixture scene (tests/fixtures/e2e) couples everything that could drift into the trace:
// bodies fall onto a ramp and each other, and clicks aimed at them land on whichever UI zone
// lies over them on screen (each zone writes its own setting); the script's picks come from
// its generator seeded by --seed; the loading tweens and their timed call move an ad button
// under a fixed click and time the scene load; a rewarded video pays out by a message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/LevelCycle.h"
#include "tests/e2e/GameProcess.h"

namespace {

using namespace morsela::testing;
using morsela::cycleScenes;

GameProcess playFixture(int seed) {
    return runGame({"--content", MORSELA_E2E_FIXTURE, "--seed", std::to_string(seed), "--script",
                    MORSELA_E2E_FIXTURE "/play.script", "--quit-after", "12"});
}

}  // namespace

TEST(Determinism, SameSeedAndScriptGiveTheSameTraceByteForByte) {
    GameProcess first = playFixture(7);
    GameProcess second = playFixture(7);
    ASSERT_FALSE(first.trace.empty());
    EXPECT_EQ(first.trace, second.trace);

    // The run went through every part of the fixture, so the comparison covers them all.
    std::vector<nlohmann::json> events = parse(first.trace);
    // 5.5 s after the loading sequence starts, in the first frame (1/60 s).
    EXPECT_EQ(count(events, {{"ev", "scene"}, {"name", "1"}, {"t", 5.517}}), 1) << "the loading tweens timed the load";
    EXPECT_EQ(count(events, {{"ev", "url"}, {"url", "https://example.org/e2e/ad-1"}}), 1)
        << "the timed call's tweens moved the ad button under the click";
    EXPECT_EQ(count(events, {{"ev", "url"}, {"url", "https://example.org/e2e/privacy"}}), 1);
    EXPECT_EQ(count(events, {{"ev", "ad_result"}, {"watched", true}}), 1);
    EXPECT_GE(count(events, {{"ev", "set"}}), 20) << "zone clicks, picked and aimed at the bodies";
    EXPECT_EQ(events.back()["ev"], "quit");
    // --quit-after counts the frames the game stood still under the rewarded video too: 299 of
    // its 300 (the frame that shows it runs to its end).
    EXPECT_EQ(events.back()["t"], 7.017);
}

TEST(Determinism, AnotherSeedGivesAnotherTrace) {
    GameProcess seven = playFixture(7);
    GameProcess eight = playFixture(8);
    ASSERT_FALSE(seven.trace.empty());
    ASSERT_FALSE(eight.trace.empty());
    EXPECT_NE(seven.trace, eight.trace);
}

TEST(Determinism, TheAutoplayDemoOfTheRealContentRepeatsExactly) {
    const std::vector<std::string> args = {"--autoplay", "--seed", "3", "--quit-after", "20"};
    GameProcess first = runGame(args);
    GameProcess second = runGame(args);
    ASSERT_FALSE(first.trace.empty());
    EXPECT_EQ(first.trace, second.trace);
    std::vector<nlohmann::json> events = parse(first.trace);
    EXPECT_EQ(events.front()["ev"], "seed");
    EXPECT_EQ(events.front()["seed"], 3);
    EXPECT_EQ(events.back()["ev"], "quit");
    EXPECT_EQ(events.back()["t"], 20.0);
}

// Without --seed every launch plays other draws, and the first line of its trace names the
// seed it drew, with which the same game plays again exactly.
TEST(Determinism, AnUnseededRunDrawsItsSeedFromTheSystemAndTellsItForAReplay) {
    const std::vector<std::string> args = {"--autoplay", "--quit-after", "20"};
    GameProcess first = runGame(args);
    GameProcess second = runGame(args);
    ASSERT_FALSE(first.trace.empty());
    ASSERT_FALSE(second.trace.empty());
    const std::vector<nlohmann::json> events = parse(first.trace);
    ASSERT_EQ(events.front()["ev"], "seed");
    const uint64_t seed = events.front()["seed"].get<uint64_t>();
    EXPECT_NE(parse(second.trace).front()["seed"].get<uint64_t>(), seed) << "two launches, one seed";
    EXPECT_EQ(count(events, {{"ev", "seed"}}), 1);
    EXPECT_EQ(count(events, {{"ev", "log"}, {"text", "seed " + std::to_string(seed)}}), 1) << "the debug log says it once";

    GameProcess replay = runGame({"--autoplay", "--quit-after", "20", "--seed", std::to_string(seed)});
    EXPECT_EQ(replay.trace, first.trace);
}

// The whole game, as the autoplay demo plays it: every level in its order with the loading
// screen after every third hand-off, each level reaching a verdict, back round to scene 1.
TEST(FullCycle, TheAutoplayDemoPlaysEveryLevelInOrderAndComesBackToTheFirst) {
    GameProcess run = runGame({"--autoplay", "--seed", "5", "--quit-after-cycles", "1", "--quit-after", "900"});
    const std::vector<nlohmann::json> events = parse(run.trace);
    ASSERT_FALSE(events.empty());
    std::vector<std::string> visits;  // scene loads, a reload of the same scene kept once
    std::map<std::string, int> verdicts;
    std::string current;
    for (const auto& e : events) {
        if (e["ev"] == "scene") {
            current = e["name"];
            if (visits.empty() || visits.back() != current) visits.push_back(current);
        } else if (e["ev"] == "set" && (e["key"] == "Win" || e["key"] == "Lose")) {
            ++verdicts[current];
        }
    }
    // The loading screen of the start, then the cycle as game/LevelCycle.h writes it down.
    std::vector<std::string> expected = {"0"};
    for (const std::string& scene : cycleScenes())
        if (expected.back() != scene) expected.push_back(scene);
    EXPECT_EQ(visits, expected);
    EXPECT_EQ(count(events, {{"ev", "scene"}, {"name", "1"}}), 3) << "both variants of scene 1, then the next cycle";
    for (int level = 1; level <= 15; ++level)
        EXPECT_GE(verdicts[std::to_string(level)], 1) << "scene " << level << " reached no verdict";
    EXPECT_EQ(events.back()["ev"], "quit");
    EXPECT_LT(events.back()["t"].get<double>(), 900.0) << "the cycle ended the run, not the time limit";
}
