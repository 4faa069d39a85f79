// Stored values the game did not write (an edited file, another version, a failed write): every
// one that picks a scene, a picture or an ad network, and every count, is checked where it is
// used, so none can load a scene that does not exist or overflow.
#include <gtest/gtest.h>

#include <climits>

#include "ads/AdsHandler.h"
#include "game/GameManager.h"
#include "tests/game/FlowContent.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

// Each test seeds a fresh data directory with settings, starts a whole game run on it and checks
// what the game makes of those values. Some results are read live, from the scene name or the
// score panel's labels. Others come from the trace, which run.finish() returns, so those checks
// stand last.
struct StoredSceneCase {
    int stored;
    std::string firstLevel;
};

class StoredScene : public ::testing::TestWithParam<StoredSceneCase> {};

TEST_P(StoredScene, ALevelNobodyHasIsAFreshStartAtSceneOne) {
    const std::string data = tempDir("stored");
    seedSettings(data, {{"Scene", GetParam().stored}});
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.until([&] { return run.scene() != "0"; }, 10.0)) << "the loading screen loads a level";
    EXPECT_EQ(run.scene(), GetParam().firstLevel);
}

// 15 is the highest number that loads its own scene and 16 the first that falls back to scene 1,
// as do negatives and both integer extremes.
INSTANTIATE_TEST_SUITE_P(Values, StoredScene,
                         ::testing::Values(StoredSceneCase{9, "9"}, StoredSceneCase{15, "15"}, StoredSceneCase{-3, "1"},
                                           StoredSceneCase{16, "1"}, StoredSceneCase{INT_MAX, "1"},
                                           StoredSceneCase{INT_MIN, "1"}));

std::string label(GameRun& run, const std::string& name) {
    engine::Entity* e = run.find("/GameManager/ScorePanel/" + name);
    return e && e->get<engine::TextLabel>() ? e->get<engine::TextLabel>()->text : "<none>";
}

TEST(StoredCounts, CountsStartAtZeroOrMoreAndStopAtTheLargestInteger) {
    const std::string data = tempDir("stored");
    seedSettings(data, {{"Win", INT_MAX}, {"Lose", -7}, {"MorselaLevel", INT_MAX}});
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    run.frame();
    EXPECT_EQ(label(run, "WinText"), "2147483647");
    EXPECT_EQ(label(run, "LoseText"), "0");
    EXPECT_EQ(label(run, "LevelText"), "2147483647");
    GameManager& g = *GameManager::i;
    // One more win would overflow a signed int, so the label must stay put. The stored -7 counts
    // as 0, so one loss makes 1, not -6.
    g.Wins();
    g.Lost();
    g.LevelInc();
    run.frame();
    EXPECT_EQ(label(run, "WinText"), "2147483647");
    EXPECT_EQ(label(run, "LoseText"), "1");
    EXPECT_EQ(label(run, "LevelText"), "2147483647");
    Trace trace = run.finish();
    EXPECT_EQ(eventsOf(trace, "set", "key", "Win").at(0)["value"], INT_MAX);
    // The first level written is one below the number the label shows.
    EXPECT_EQ(eventsOf(trace, "set", "key", "MorselaLevel").at(0)["value"], INT_MAX - 1);
}

TEST(StoredCounts, TheShuffledInterstitialCountGoesOnAlternatingPastTheLargestInteger) {
    const std::string data = tempDir("stored");
    seedSettings(data, {{"AdsCount", INT_MAX - 1}});
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    run.frame();
    for (int i = 0; i < 3; ++i) {
        AdsHandler::timeStore = 11.0f;
        AdsHandler::Instance().ShowShuffleVideoNetworkAdmob();
        run.seconds(3.5);  // the interstitial plays out
    }
    Trace trace = run.finish();
    std::vector<int> counts;
    for (auto& e : eventsOf(trace, "set", "key", "AdsCount")) counts.push_back(e["value"]);
    // INT_MAX is odd, so going on from 0 keeps odd and even taking turns: INT_MAX gives AdMob, 0
    // VideoNetwork, 1 AdMob.
    EXPECT_EQ(counts, (std::vector<int>{INT_MAX, 0, 1}));
    std::vector<std::string> networks;
    for (auto& e : eventsOf(trace, "ad", "op", "interstitial")) networks.push_back(e["network"]);
    EXPECT_EQ(networks, (std::vector<std::string>{"AdMob", "VideoNetwork", "AdMob"}));
}

}  // namespace
