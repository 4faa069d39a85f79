// The built-in player against every variant of every level: a level started from each value of
// its progress key (every toy, object, colour set, question and both variants of scene 1) must
// be played to its hand-off by content/autoplay/N.script, with the autoplay watch looking on.
// Each level is its own test, so ctest runs them side by side; a case is a few hundredths of a
// second, the virtual clock running far ahead of the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "app/BackendRuns.h"
#include "game/AutoplayWatch.h"
#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

struct LevelStart {
    int scene;
    const char* key;                        // the progress key walked through its values; "" for a level with none
    std::map<std::string, int> settings{};  // more stored state (scene 1's variant)
};

void PrintTo(const LevelStart& start, std::ostream* out) {
    *out << "scene " << start.scene << (start.key[0] ? std::string(", key ") + start.key : std::string(", no key"));
}

std::string nameOf(const ::testing::TestParamInfo<LevelStart>& info) {
    std::string name = "Scene" + std::to_string(info.param.scene);
    if (info.param.key[0]) name += std::string("_") + info.param.key;
    return name;
}

struct Played {
    bool handedOff = false;
    std::string stall;                                    // the watch's line, if it spoke
    std::string sceneAfter;                               // the scene the hand-off brought
    int next = 0;                                         // the progress key as the hand-off left it
    bool verdict = false;                                 // a win or a loss was counted
    std::vector<std::pair<std::string, int>> playedFrom;  // what the level said it played from
};

// One visit of `start.scene` from a fresh install whose save says the level was last started
// there, with `value` under its key.
Played playOnce(const LevelStart& start, int value, uint64_t seed) {
    const std::string data = tempDir("autoplay");
    std::map<std::string, int> settings = start.settings;
    settings["Scene"] = start.scene;
    if (start.key[0]) settings[start.key] = value;
    seedSettings(data, settings);
    Played p;
    {
        GameRun run({.dataDir = data, .seed = seed, .autoplay = true});
        EXPECT_TRUE(run.ok());
        const std::string scene = std::to_string(start.scene);
        EXPECT_TRUE(run.untilScene(scene, 10.0)) << "the loading screen never brought scene " << scene;
        run.frame();  // the level's start
        p.playedFrom = progressPlayed(run.world());
        const int levels = GameManager::i->levelCounter;
        AutoplayWatch watch;
        run.until(
            [&] {
                p.stall = watch.check(run.world(), watchMoment(run.runtime()));
                p.handedOff = GameManager::i->levelCounter > levels;
                return p.handedOff || !p.stall.empty();
            },
            3 * AutoplayWatch::kLimit);
        run.frame();  // the hand-off's scene load
        p.sceneAfter = run.scene();
        p.verdict = GameManager::i->winCounter + GameManager::i->loseCounter > 0;
        run.finish();
    }
    if (start.key[0]) p.next = std::get<int>(storedValue(data, start.key));
    std::filesystem::remove_all(data);
    return p;
}

class AutoplayEveryVariant : public ::testing::TestWithParam<LevelStart> {};

// From value 0 the level's own hand-off steps its key through every value of the content and
// back to 0: each of them is played, for a few seeds (sides, draws and the player's own picks).
TEST_P(AutoplayEveryVariant, EachVariantIsPlayedToItsHandOff) {
    const LevelStart& start = GetParam();
    for (uint64_t seed : {1u, 2u, 3u}) {
        std::set<int> seen;
        int value = 0;
        while (seen.insert(value).second) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + (start.key[0] ? start.key : "no key") + " " +
                         std::to_string(value));
            const Played p = playOnce(start, value, seed);
            ASSERT_TRUE(p.handedOff) << (p.stall.empty() ? "no hand-off and no word from the watch" : p.stall);
            EXPECT_TRUE(p.stall.empty()) << p.stall;
            EXPECT_NE(p.sceneAfter, "0") << "the first hand-off of a run goes straight on";
            if (start.scene != 14) { EXPECT_TRUE(p.verdict) << "handed off without a verdict"; }
            if (!start.key[0]) break;
            const auto played =
                std::find(p.playedFrom.begin(), p.playedFrom.end(), std::make_pair(std::string(start.key), value));
            EXPECT_NE(played, p.playedFrom.end()) << "the level did not play from the stored value";
            value = p.next;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayEveryVariant,
                         ::testing::Values(LevelStart{1, "morselaNew", {{"New", 0}}}, LevelStart{1, "morsela", {{"New", 1}}},
                                           LevelStart{2, "CatchTheGlass"}, LevelStart{3, "GuessTheColor"},
                                           LevelStart{4, "SpongeColor"}, LevelStart{5, ""}, LevelStart{6, "ColorMerge"},
                                           LevelStart{7, "Clay"}, LevelStart{8, ""}, LevelStart{9, "PopIt"},
                                           LevelStart{10, "Orbeez"}, LevelStart{11, ""}, LevelStart{12, "SoapCutting"},
                                           LevelStart{13, ""}, LevelStart{14, "Random"}, LevelStart{15, "Box"}),
                         nameOf);

}  // namespace
