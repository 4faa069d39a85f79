// Scene "2", catch the glass, played through the real loop: the drop button pressed through the
// pointer path, the straw's trigger met by real physics contacts, on the virtual clock.
#include <gtest/gtest.h>

#include <fstream>

#include "game/GameManager.h"
#include "levels/objects/CatchTheGlassHandler.h"
#include "tests/levels/objects/ObjectLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// The drop button's centre on the reference screen, where a player's finger goes.
const char* kButtonTap = "540 360";

// Seconds after the level loads at which the glass is under the straw (crossing the centre on
// its first pass to the right) and at its left turn, far from it.
constexpr double kOverTheGlass = 0.8;
constexpr double kBesideTheGlass = 0.4;

std::string dropAfter(double seconds, const std::string& more = "") {
    return "wait-scene 2\nwait " + std::to_string(seconds) + "\nclick DropButton\n" + more;
}

// The colour sets of the scene file, as material names, in cycle order.
std::vector<std::vector<std::string>> colourSets() {
    std::ifstream in(MORSELA_SOURCE_DIR "/content/scenes/2.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<std::vector<std::string>> sets;
    for (const auto& e : scene["entities"])
        for (const auto& b : e.value("behaviours", nlohmann::json::array()))
            if (b["type"] == "CatchTheGlassHandler")
                for (const auto& set : b["mats"]) sets.push_back(set["mats"].get<std::vector<std::string>>());
    return sets;
}

// A run of the real content that starts at scene 2 (the first loading sequence brings it).
struct Level {
    std::string data = tempDir("glass");
    std::unique_ptr<GameRun> run;

    explicit Level(const std::string& script, std::map<std::string, int> settings = {}) {
        settings["Scene"] = 2;
        seedSettings(data, settings);
        run = std::make_unique<GameRun>(GameRunOptions{.dataDir = data, .script = script});
    }
    bool loaded() { return run->ok() && run->untilScene("2", 10.0); }
    CatchTheGlassHandler& handler() { return *run->world().findBehaviour<CatchTheGlassHandler>(); }
    Entity& glass() { return *run->find("/Glass"); }
    Entity& straw() { return *handler().Straw; }
    // Runs until the drop button has gone; the time of the drop.
    double untilDrop() {
        Entity* button = run->find("DropButton");
        EXPECT_TRUE(run->until([&] { return !button->activeSelf(); }, 5.0)) << "the drop never came";
        return run->time();
    }
};

double onlyTime(const Trace& trace, const std::string& key) {
    const auto times = eventTimes(trace, "set", "key", key);
    EXPECT_EQ(times.size(), 1u) << key;
    return times.empty() ? -1.0 : times[0];
}

}  // namespace

TEST(CatchTheGlass, ADropOverTheGlassSplashesAndGlidesBothToTheCentreThenWins) {
    Level level(dropAfter(kOverTheGlass));
    ASSERT_TRUE(level.loaded());
    EXPECT_EQ(std::get<int>(storedValue(level.data, "Scene")), 2);
    const double dropped = level.untilDrop();
    ASSERT_LT(std::abs(level.glass().localPosition.x), 0.3f) << "the script should drop over the glass";
    const float stoppedAt = level.glass().localPosition.x;
    auto& splash = *level.handler().splashFx;

    level.run->seconds(0.1);
    EXPECT_EQ(level.glass().localPosition.x, stoppedAt) << "the glass waits while the straw falls";
    EXPECT_EQ(splash.plays, 0u);
    level.run->seconds(0.1);  // landed at 0.15 s
    EXPECT_TRUE(level.handler().isCollided);
    EXPECT_EQ(splash.plays, 1u);
    EXPECT_TRUE(level.handler().splashFx.entity()->get<engine::SoundSource>()->isPlaying());
    EXPECT_EQ(level.straw().parent(), &level.glass()) << "the straw rides with the glass";

    level.run->seconds(0.3);
    EXPECT_EQ(level.straw().parent(), &level.glass());
    EXPECT_FLOAT_EQ(level.straw().localPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(level.glass().localPosition.x, 0.0f);
    EXPECT_EQ(level.handler().Confetti->plays, 1u);
    EXPECT_TRUE(level.handler().winSfx->isPlaying());
    EXPECT_FALSE(level.handler().loseSfx->isPlaying());
    EXPECT_EQ(GameManager::i->winCounter, 1);

    level.run->seconds(1.0);
    EXPECT_FLOAT_EQ(level.glass().localPosition.x, 0.0f) << "no sweep after the catch";
    Trace trace = level.run->finish();
    EXPECT_NEAR(onlyTime(trace, "Win") - dropped, 0.4, kTraceRounding);
    EXPECT_TRUE(eventsOf(trace, "set", "key", "Lose").empty());
}

TEST(CatchTheGlass, ADropBesideTheGlassLosesWithTheGlassLeftWhereItStopped) {
    Level level(dropAfter(kBesideTheGlass));
    ASSERT_TRUE(level.loaded());
    const double dropped = level.untilDrop();
    const float stoppedAt = level.glass().localPosition.x;
    ASSERT_GT(std::abs(stoppedAt), 1.5f) << "the script should drop beside the glass";

    level.run->seconds(0.3);
    EXPECT_FALSE(level.handler().isCollided);
    EXPECT_FLOAT_EQ(level.straw().localPosition.y, 0.0f) << "the straw went all the way down";
    EXPECT_NE(level.straw().parent(), &level.glass());
    EXPECT_EQ(level.handler().splashFx->plays, 0u);
    EXPECT_EQ(level.handler().Confetti->plays, 0u);
    EXPECT_TRUE(level.handler().loseSfx->isPlaying());
    EXPECT_EQ(GameManager::i->loseCounter, 1);

    level.run->seconds(2.5);
    EXPECT_EQ(level.glass().localPosition.x, stoppedAt) << "paused where it stopped";
    Trace trace = level.run->finish();
    EXPECT_NEAR(onlyTime(trace, "Lose") - dropped, 0.15, kTraceRounding);
    EXPECT_TRUE(eventsOf(trace, "set", "key", "Win").empty());
}

TEST(CatchTheGlass, TheSweepRunsAtFiveUnitsASecondAndNeverTouchesTheStraw) {
    Level level("");
    ASSERT_TRUE(level.loaded());
    level.run->frame();  // the level's first frame: the sweep has started
    float lo = 0.0f, hi = 0.0f, fastest = 0.0f, last = level.glass().localPosition.x;
    for (int i = 0; i < 4 * 60; ++i) {  // 4 s: two and a half sweeps
        level.run->frame();
        const float x = level.glass().localPosition.x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        fastest = std::max(fastest, std::abs(x - last) / kFrame);
        last = x;
    }
    EXPECT_FLOAT_EQ(lo, -2.0f);
    EXPECT_FLOAT_EQ(hi, 2.0f);
    EXPECT_NEAR(fastest, 5.0f, 0.01f);
    EXPECT_FALSE(level.handler().isCollided) << "nothing may enter the straw's trigger before the drop";
    EXPECT_TRUE(level.run->find("DropButton")->activeInHierarchy());
}

TEST(CatchTheGlass, AnythingTheStrawMeetsCountsAsACatch) {
    // A crumb on the table under the straw while the glass is away at its turn.
    Level level(dropAfter(kBesideTheGlass));
    ASSERT_TRUE(level.loaded());
    Entity& crumb = level.run->world().createEntity("Crumb");
    crumb.localPosition = {0.0f, 0.3f, 0.0f};
    crumb.add<engine::Collider>().size = {0.3f, 0.3f, 0.3f};
    level.untilDrop();
    level.run->seconds(0.6);
    EXPECT_TRUE(level.handler().isCollided);
    EXPECT_EQ(level.straw().parent(), &level.glass());
    EXPECT_FLOAT_EQ(level.glass().localPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(level.straw().localPosition.x, 0.0f);
    EXPECT_EQ(GameManager::i->winCounter, 1);
}

TEST(CatchTheGlass, OnlyOneDropPerPlay) {
    // Taps on the spot where the button was, once it has gone: nothing answers.
    const std::string tap = std::string("click ") + kButtonTap + "\n";
    Level level(dropAfter(kBesideTheGlass, "wait 0.05\n" + tap + "wait 1\n" + tap));
    ASSERT_TRUE(level.loaded());
    level.untilDrop();
    const float stoppedAt = level.glass().localPosition.x;
    level.run->seconds(2.0);
    EXPECT_FALSE(level.run->find("DropButton")->activeSelf());
    EXPECT_EQ(level.glass().localPosition.x, stoppedAt);
    Trace trace = level.run->finish();
    EXPECT_EQ(eventsOf(trace, "set", "key", "Lose").size() + eventsOf(trace, "set", "key", "Win").size(), 1u);
    EXPECT_EQ(eventsOf(trace, "set", "key", "CatchTheGlass").size(), 1u);
}

// The colour set stored under "CatchTheGlass" dresses the glass, and the next one is stored
// with the result, won or lost: 0, 1, ..., n-1, 0. A first play ever, or a stored index the
// sets do not have, uses set 0.
TEST(CatchTheGlass, TheColourSetsCycleAndAdvanceOnBothResults) {
    const auto sets = colourSets();
    ASSERT_GE(sets.size(), 4u);
    const int n = int(sets.size());
    struct Case {
        int stored;  // -1: never stored
        int plays, next;
    };
    std::vector<Case> cases{{-1, 0, 1}, {n + 3, 0, 1}};
    for (int k = 0; k < n; ++k) cases.push_back({k, k, k + 1 < n ? k + 1 : 0});
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE("stored " + std::to_string(k.stored));
        const bool catchIt = c % 2 == 0;
        std::map<std::string, int> settings;
        if (k.stored >= 0) settings["CatchTheGlass"] = k.stored;
        Level level(dropAfter(catchIt ? kOverTheGlass : kBesideTheGlass), settings);
        ASSERT_TRUE(level.loaded());
        level.run->frame();
        const auto& parts = level.handler().GlassParts;
        ASSERT_EQ(parts.size(), sets[k.plays].size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i]->get<engine::MeshRenderer>()->materials.at(0)->name, sets[k.plays][i]) << parts[i]->name;
        level.untilDrop();
        level.run->seconds(0.5);
        EXPECT_EQ(catchIt ? GameManager::i->winCounter : GameManager::i->loseCounter, 1);
        EXPECT_EQ(std::get<int>(storedValue(level.data, "CatchTheGlass")), k.next);
    }
}

// The hand-off 3 s after the result, on the game's test levels around the real scene 2 (so
// that scene "3" is there to arrive in): straight on to "3" on a run's first hand-off, through
// the loading screen on its third (the run starts at 15, whose level and scene 1's hand off first).
TEST(CatchTheGlass, HandsOffToThreeSecondsAfterTheResultThroughTheLoadingScreenWhenDue) {
    struct Case {
        HandOffCase run;
        bool catchIt;
    };
    for (const Case& c : {Case{{2, {"0", "2", "3"}}, true}, Case{{2, {"0", "2", "3"}}, false},
                          Case{{15, {"0", "15", "1", "2", "0"}}, true}}) {
        SCOPED_TRACE("from " + std::to_string(c.run.startScene) + (c.catchIt ? ", caught" : ", missed"));
        HandOff h{.content = flowContentWith(2),
                  .level = 2,
                  .next = 3,
                  .script = dropAfter(c.catchIt ? kOverTheGlass : kBesideTheGlass)};
        ASSERT_NO_FATAL_FAILURE(h.play(c.run, 6.0));
        // The test levels before it win too: the level's result is the last one.
        const double result = eventTimes(h.trace, "set", "key", c.catchIt ? "Win" : "Lose").back();
        EXPECT_NEAR(h.handedOffAt(c.run) - result, 3.0, kFrameSlack);
        // The colour set was stored with the result, before the wait.
        EXPECT_EQ(onlyTime(h.trace, "CatchTheGlass"), result);
        EXPECT_NEAR(eventTimes(h.trace, "set", "key", "MorselaLevel").back() - result, 3.0, kFrameSlack);
    }
}
