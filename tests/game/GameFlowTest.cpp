// The game's flow through the real loop: the first loading sequence, hand-offs every third
// level through the loading screen, the lose-count penalty and the score panel.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "tests/game/FlowContent.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

std::string label(GameRun& run, const std::string& path) {
    Entity* e = run.find(path);
    return e && e->get<engine::TextLabel>() ? e->get<engine::TextLabel>()->text : "<none>";
}

// False for a path that does not exist as well as for a hidden entity, so an EXPECT_FALSE on it
// says little alone. The tests also expect the score panel visible once a level is up, which
// proves that its path is right.
bool visible(GameRun& run, const std::string& path) {
    Entity* e = run.find(path);
    return e && e->activeInHierarchy();
}

// The panel hangs under the GameManager, not under a scene's canvas. The test levels hold just a
// level and a camera, so finding it there also shows that the manager outlives a scene load.
const std::string kPanel = "/GameManager/ScorePanel";
// The first loading sequence starts with the loading scene's first frame.
constexpr double kSequenceStart = 1.0 / 60.0;

}  // namespace

TEST(GameFlow, AFreshInstallShowsOneZeroZeroAndLoadsSceneOneAtFiveAndAHalfSeconds) {
    // Both runs share this data folder. The first sits in its own block so that it is destroyed
    // before the second one reads what it stored.
    const std::string data = tempDir("flow");
    {
        GameRun run({.content = makeFlowContent(), .dataDir = data});
        ASSERT_TRUE(run.ok());
        run.seconds(1.0);
        EXPECT_EQ(label(run, kPanel + "/LevelText"), "1");
        EXPECT_EQ(label(run, kPanel + "/WinText"), "0");
        EXPECT_EQ(label(run, kPanel + "/LoseText"), "0");
        EXPECT_FALSE(visible(run, kPanel)) << "the loading screen hides the score panel";
        EXPECT_FALSE(visible(run, "/Canvas/AdsPanel")) << "the first visit plays at once";
        ASSERT_TRUE(run.untilScene("1", 10.0));
        EXPECT_TRUE(visible(run, kPanel));
        Trace trace = run.finish();
        ASSERT_EQ(eventTimes(trace, "scene", "name", "1").size(), 1u);
        EXPECT_NEAR(eventTimes(trace, "scene", "name", "1")[0], kSequenceStart + 5.5, kTraceRounding);
        EXPECT_TRUE(eventsOf(trace, "ad", "op", "interstitial").empty());
        EXPECT_TRUE(eventsOf(trace, "log", "text", "working well").empty());
        // Written once, 3 s into the sequence: 1/60 + 3.0, about 3.017 s on the trace. The stored
        // key is what makes a start count as a later run, the one that logs "working well".
        ASSERT_EQ(eventsOf(trace, "set", "key", "val").size(), 1u);
        EXPECT_NEAR(eventTimes(trace, "set", "key", "val")[0], kSequenceStart + 3.0, kTraceRounding);
        EXPECT_EQ(eventsOf(trace, "log", "text", "LoadingComplete").size(), 1u);
        // Consent once, the package initialised, the banner asked for at the start.
        EXPECT_FALSE(eventsOf(trace, "ad", "op", "banner").empty());
    }
    // The next run says "working well", still shows no interstitial, and resumes at the level
    // last started.
    GameRun again({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again.untilScene("1", 10.0));
    Trace trace = again.finish();
    EXPECT_EQ(eventsOf(trace, "log", "text", "working well").size(), 1u);
    EXPECT_TRUE(eventsOf(trace, "ad", "op", "interstitial").empty());
    EXPECT_NEAR(eventTimes(trace, "scene", "name", "1")[0], kSequenceStart + 5.5, kTraceRounding);
}

TEST(GameFlow, EveryThirdHandOffPassesThroughTheLoadingScreenWhichWaitsForNext) {
    const std::string data = tempDir("flow");
    // Levels 7, 8 and 9 give the three hand-offs that lead to the loading screen, and val at 1
    // makes the first visit already that of a later run.
    seedSettings(data, {{"Scene", 7}, {"val", 1}});
    // Wait on the ads panel a while before pressing next, to see that nothing moves on its own.
    GameRun run(
        {.content = makeFlowContent(), .dataDir = data, .script = "wait-scene 9\nwait-scene 0\nwait 4\nclick NextButton\n"});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("9", 20.0));
    // The run began in scene 0 too. Waiting for 9 first makes this the second visit, not the
    // opening one.
    ASSERT_TRUE(run.untilScene("0", 5.0));
    run.frame();
    EXPECT_EQ(GameManager::i->counter, 3);
    EXPECT_EQ(GameManager::i->sceneName, 10);
    EXPECT_FALSE(visible(run, kPanel));
    EXPECT_TRUE(visible(run, "/Canvas/AdsPanel/NextButton"));
    // The level to come, 10, is held in sceneName alone. The stored key moves when a level starts,
    // so a run ended here comes back to 9.
    EXPECT_EQ(std::get<int>(storedValue(data, "Scene")), 9) << "the level that just finished";
    int managers = 0, facades = 0;
    run.world().forEachEntity([&](Entity& e) {
        // An entity already marked destroyed can still be walked over, and counting it would
        // report the removed copy as a second manager.
        if (e.isDestroyed()) return;
        managers += e.behaviour<GameManager>() ? 1 : 0;
        facades += e.behaviour<AdsHandler>() ? 1 : 0;
    });
    EXPECT_EQ(managers, 1) << "the copy that came with the visit removed itself";
    EXPECT_EQ(facades, 1);
    // The limit has to cover 4 s of waiting, 5.5 s of sequence and 3 s of interstitial, 12.5 s in
    // all.
    ASSERT_TRUE(run.untilScene("10", 15.0));  // the interstitial holds the game for 3 s of these
    EXPECT_TRUE(visible(run, kPanel));
    Trace trace = run.finish();

    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "7", "8", "9", "0", "10"}));
    // Index 1 is the second visit; index 0 is the scene the run opened with.
    const double visit = eventTimes(trace, "scene", "name", "0")[1];
    const double loaded = eventTimes(trace, "scene", "name", "10")[0];
    // The next button is pressed 4 s into the visit; the sequence starts with the click.
    const double pressed = visit + 4.0;
    // The interstitial falls inside this span, yet the span stays 5.5 s: trace times do not count
    // the seconds the game is held. The tolerance is wide because the press is worked out from the
    // script, not read from the trace.
    EXPECT_NEAR(loaded - pressed, 5.5, 3 * kFrameSlack);
    auto interstitials = eventsOf(trace, "ad", "op", "interstitial");
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(interstitials[0]["network"], "VideoNetwork");
    EXPECT_NEAR(interstitials[0]["t"].get<double>() - pressed, 3.0, 3 * kFrameSlack);
    EXPECT_EQ(eventsOf(trace, "log", "text", "working well").size(), 2u) << "first visit of a later run, and this one";
    EXPECT_EQ(std::get<int>(storedValue(data, "MorselaLevel")), 3);
    // One win each from 7, 8 and 9. Level 10 has just loaded and its verdict is half a second
    // away.
    EXPECT_EQ(std::get<int>(storedValue(data, "Win")), 3);
}

TEST(GameFlow, ARunStoppedOnTheLoadingScreenResumesAtTheLevelLastStarted) {
    const std::string data = tempDir("flow");
    seedSettings(data, {{"Scene", 7}});
    {
        GameRun run({.content = makeFlowContent(), .dataDir = data});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("9", 20.0));
        ASSERT_TRUE(run.untilScene("0", 5.0));  // waiting for next, with sceneName 10
    }
    GameRun again({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(again.ok());
    // Stops at whichever level comes first, so a wrong resume fails below with that level's name
    // and not as a timeout.
    ASSERT_TRUE(again.until([&] { return again.scene() != "0"; }, 10.0));
    EXPECT_EQ(again.scene(), "9");
}

// The count before, the points taken off and the count expected, which is lose - dec but at least
// 0: 3 - 7 gives 0, 12 - 5 gives 7.
struct PenaltyCase {
    int lose, dec, after;
};

class Penalty : public ::testing::TestWithParam<PenaltyCase> {};

TEST_P(Penalty, FiveMarkersThenTheLowerCountNeverBelowZero) {
    const PenaltyCase c = GetParam();
    const std::string data = tempDir("flow");
    seedSettings(data, {{"Scene", 14}, {"Lose", c.lose}});
    // The 10 s delay keeps the level's own verdict, which would also touch the counts, well
    // outside the 1.65 s watched here.
    GameRun run({.content = makeFlowContent({.delay = 10.0f, .penaltyScene = 14, .penalty = c.dec}), .dataDir = data});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("14", 10.0));
    const double start = run.time();
    // Counts live, active children only, so markers that are hidden or already destroyed do not
    // keep the number up.
    auto markers = [&] {
        int n = 0;
        if (Entity* parent = run.find(kPanel + "/MinusParent"))
            for (size_t i = 0; i < parent->childCount(); ++i)
                if (Entity* m = parent->child(i); m && m->activeSelf() && !m->isDestroyed()) ++n;
        return n;
    };
    // Five markers whatever the penalty, even for the case that takes 0 points off.
    run.seconds(0.55);
    EXPECT_EQ(markers(), 5);
    run.seconds(0.40);  // 0.95 s: the count is still the old one
    EXPECT_EQ(label(run, kPanel + "/LoseText"), std::to_string(c.lose));
    run.seconds(0.10);  // 1.05 s: lowered, and the panel follows in the same frame
    EXPECT_EQ(GameManager::i->loseCounter, c.after);
    EXPECT_EQ(label(run, kPanel + "/LoseText"), std::to_string(c.after));
    run.seconds(0.6);  // 1.65 s: every marker has flown in and gone
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(GameManager::i->minusCounter, 0);
    Trace trace = run.finish();
    auto writes = eventsOf(trace, "set", "key", "Lose");
    // The case 4, 0 stores 4 twice, so a write is traced even when the value stays the same.
    ASSERT_EQ(writes.size(), 2u) << "the chain's end stores the count, then the penalty stores the lower one";
    EXPECT_EQ(writes[0]["value"], c.lose);
    EXPECT_NEAR(writes[0]["t"].get<double>() - start, 0.5, 2 * kFrameSlack);
    EXPECT_EQ(writes[1]["value"], c.after);
    EXPECT_NEAR(writes[1]["t"].get<double>() - start, 1.0, 2 * kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(Counts, Penalty,
                         ::testing::Values(PenaltyCase{3, 7, 0}, PenaltyCase{12, 5, 7}, PenaltyCase{4, 0, 4}));

TEST(GameFlow, WinsAndLostCountEachCallAndFlashTheirIcon) {
    const std::string data = tempDir("flow");
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    run.frame();
    GameManager& g = *GameManager::i;
    // Called by hand on the loading screen. The first level comes at about 5.5 s, so no level's
    // verdict can mix into the counts.
    g.Wins();
    g.Wins();
    g.Lost();
    EXPECT_EQ(g.winCounter, 2);
    EXPECT_EQ(g.loseCounter, 1);
    // Read back with no frame in between: each call must store its count at once, not at the next
    // update.
    EXPECT_EQ(std::get<int>(storedValue(data, "Win")), 2);
    EXPECT_EQ(std::get<int>(storedValue(data, "Lose")), 1);
    run.seconds(0.5);
    Entity* win = run.find(kPanel + "/WinIcon");
    // Half a second in is the height of the flash: green for a win, red for a loss, the icon grown
    // by a tenth.
    Entity* lose = run.find(kPanel + "/LoseIcon");
    EXPECT_NEAR(win->get<engine::UIImage>()->color.g, 1.0f, 0.05f);
    EXPECT_NEAR(lose->get<engine::UIImage>()->color.r, 1.0f, 0.05f);
    EXPECT_NEAR(win->localScale.x, 1.1f, 0.01f);
    run.seconds(0.55);
    // Compared exactly, so the flash must end by setting the resting black, not just by coming
    // near it, even after two wins in the same frame.
    EXPECT_EQ(win->get<engine::UIImage>()->color, glm::vec4(0, 0, 0, 1));
    EXPECT_NEAR(win->localScale.x, 1.0f, 1e-4f);
}
