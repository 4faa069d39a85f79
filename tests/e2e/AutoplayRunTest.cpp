// The autoplay demo as a player starts it: `morsela --headless --autoplay --quit-after-cycles 3`
// returns by itself for every seed and ad mode, and a level the built-in player cannot finish
// ends the run with status 3 and one line that says where, instead of spinning for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/AutoplayWatch.h"
#include "tests/e2e/GameProcess.h"
#include "tests/support/GameRun.h"

namespace {

using namespace morsela::testing;

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

struct CycleCase {
    int seed;
    const char* ads;
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << "seed " << c.seed << ", --ads " << c.ads; }

class AutoplayCycles : public ::testing::TestWithParam<CycleCase> {};

TEST_P(AutoplayCycles, ThreeWholeCyclesFromAFreshInstallEndTheRunByThemselves) {
    const CycleCase& c = GetParam();
    // The time limit only keeps a broken build from running for ever; the cycles must end it.
    GameProcess run = runGame({"--autoplay", "--quit-after-cycles", "3", "--quit-after", "3600", "--seed",
                               std::to_string(c.seed), "--ads", c.ads});
    const std::vector<nlohmann::json> events = parse(run.trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["ev"], "quit");
    EXPECT_LT(events.back()["t"].get<double>(), 3600.0) << "the time limit ended the run, not the cycles";
    for (int level = 2; level <= 15; ++level)
        EXPECT_EQ(count(events, {{"ev", "scene"}, {"name", std::to_string(level)}}), 3) << "scene " << level;
    EXPECT_EQ(count(events, {{"ev", "scene"}, {"name", "1"}}), 7) << "two variants a cycle, and the fourth cycle's first";
    EXPECT_TRUE(linesWith(run.output, "autoplay:").empty()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndAdModes, AutoplayCycles,
                         ::testing::Values(CycleCase{1, "watch"}, CycleCase{2, "skip"}, CycleCase{3, "nofill"},
                                           CycleCase{7, "interactive"}),
                         [](const auto& test) { return "Seed" + std::to_string(test.param.seed) + "_" + test.param.ads; });

// The real content with no built-in player for the levels: scene 9 waits for its bubbles for ever.
std::string contentWithoutAutoplay() {
    namespace fs = std::filesystem;
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("no-autoplay");
    for (const auto& item : fs::directory_iterator(real))
        if (item.path().filename() != "autoplay") fs::create_symlink(item.path(), root / item.path().filename());
    fs::create_directories(root / "autoplay");
    fs::copy_file(real / "autoplay" / "0.script", root / "autoplay" / "0.script");
    return root.string();
}

TEST(AutoplayWatch, ALevelThatNeitherJudgesNorHandsOffEndsTheRunWithStatusThreeAndOneLine) {
    const std::string content = contentWithoutAutoplay();
    GameProcess run = runGame(GameLaunch{.args = {"--content", content, "--autoplay", "--seed", "4"},
                                         .expectedExit = morsela::AutoplayWatch::kExitStatus,
                                         .prepare = [](const std::string& data) {
                                             seedSettings(data, {{"Scene", 9}, {"PopIt", 2}});
                                         }});
    EXPECT_EQ(linesWith(run.output, "autoplay:"),
              std::vector<std::string>{
                  "morsela: autoplay: scene 9 reached neither a verdict nor a hand-off in 60 s (stored PopIt 2)"})
        << run.output;
    const std::vector<nlohmann::json> events = parse(run.trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["ev"], "quit") << "the trace is closed as usual";
    const double loaded =
        events[size_t(std::find_if(events.begin(), events.end(),
                                   [](const nlohmann::json& e) { return e["ev"] == "scene" && e["name"] == "9"; }) -
                      events.begin())]["t"];
    EXPECT_NEAR(events.back()["t"].get<double>() - loaded, morsela::AutoplayWatch::kLimit, 0.05);
    std::filesystem::remove_all(content);
}

// The watch counts the run's time, paused time too: a pause that nobody ends is reported,
// naming what holds the game, while one that a script ends lets the level go on as ever.
struct HeldCase {
    const char* name;
    const char* script;  // played instead of the built-in player's, which the watch still watches
    int exit;
    const char* line;  // the watch's line, or "" for none
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class AutoplayWatchHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(AutoplayWatchHeld, RunTimeCountsSoAPauseNobodyEndsIsReportedWithWhatHeldTheGame) {
    const HeldCase& c = GetParam();
    GameProcess run = runGame(GameLaunch{
        .args = {"--level", "3", "--autoplay", "--script", "{data}/held.script", "--seed", "4", "--quit-after", "300"},
        .expectedExit = c.exit,
        .prepare = [&c](const std::string& data) { std::ofstream(data + "/held.script") << c.script; }});
    const std::vector<std::string> said = linesWith(run.output, "autoplay:");
    EXPECT_EQ(said, c.line[0] ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << run.output;
    const std::vector<nlohmann::json> events = parse(run.trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["ev"], "quit");
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, AutoplayWatchHeld,
    ::testing::Values(
        HeldCase{"PausedForGood", "wait 1\nclick PauseButton\n", morsela::AutoplayWatch::kExitStatus,
                 "morsela: autoplay: scene 3 reached neither a verdict nor a hand-off in 60 s: the game has stood still "
                 "for 59 s under the pause panel, which nobody closed (stored GuessTheColor 0)"},
        // Resumed after 40 s and answered: the answer comes within the minute, paused time and all.
        HeldCase{"PausedThenResumed",
                 "wait 1\nclick PauseButton\nwait 40\nclick ResumeButton\nwait 1.2\n"
                 "click-any Red Blue Green Yellow Purple Orange Pink\nwait 0.8\nclick PressButton\nwait-scene 4\n",
                 morsela::AutoplayWatch::kExitStatus,
                 "morsela: autoplay: scene 4 reached neither a verdict nor a hand-off in 60 s (stored SpongeColor 0)"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
