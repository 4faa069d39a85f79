// Scene "15", what's in the box, played through the real loop: the answers tapped through a
// ray from the camera at the pointer, the box turned by its tween, the hand-off back to "1".
#include <gtest/gtest.h>

#include <set>

#include "game/GameManager.h"
#include "levels/drag/WhatIsInTheBoxHandler.h"
#include "tests/levels/drag/DragLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

std::string tap(const char* answer, double after = 2.0, const std::string& more = "") {
    return "wait-scene 15\nwait " + std::to_string(after) + "\nclick " + answer + "\n" + more;
}

WhatIsInTheBoxHandler& handler(DragLevel& level) { return *level.run->world().findBehaviour<WhatIsInTheBoxHandler>(); }

// Runs frames until the level has started (its start hook ran).
void started(DragLevel& level) {
    level.run->frame();
    ASSERT_FALSE(handler(level).side.empty());
}

}  // namespace

TEST(WhatIsInTheBox, TheTappedSideWinsWhenItIsTheLayoutsWinningSide) {
    // Seeds give both layouts; the left answer is tapped in each.
    std::set<int> layouts;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DragLevel level(15, tap("Left"), {{"Win", 2}, {"Lose", 2}}, -1, seed);
        ASSERT_TRUE(level.loaded());
        started(level);
        WhatIsInTheBoxHandler& h = handler(level);
        layouts.insert(h.rand);
        EXPECT_EQ(h.side, h.rand == 0 ? "Right" : "Left");
        EXPECT_EQ(level.stored("Scene"), 15);
        // The thing in the box is the winning side's picture.
        Entity* shown = (h.rand == 0 ? h.LeftObjects : h.RightObjects)[0].get();
        ASSERT_TRUE(shown->activeSelf());
        EXPECT_EQ(shown->findChild(h.side + "Picture")->child(0)->name, h.ActiveObject[0]->child(0)->name);
        EXPECT_TRUE(h.ActiveObject[0]->activeSelf());
        EXPECT_FALSE((h.rand == 0 ? h.RightObjects : h.LeftObjects)[0]->activeSelf());

        const bool win = h.rand == 1;
        // The verdict is shown as well as voiced: a tick with the jingle, a cross with the buzz.
        Entity* tick = level.run->find("/Canvas/TickCue/Mark");
        Entity* cross = level.run->find("/Canvas/CrossCue/Mark");
        ASSERT_TRUE(level.run->until([&] { return tick->activeSelf() || cross->activeSelf(); }, 10.0));
        EXPECT_EQ(tick->activeSelf(), win);
        EXPECT_EQ(cross->activeSelf(), !win);
        ASSERT_TRUE(level.untilHandOff(15.0));
        EXPECT_EQ(level.run->scene(), "1");
        Trace trace = level.run->finish();
        const auto verdict = eventsOf(trace, "set", "key", win ? "Win" : "Lose");
        ASSERT_EQ(verdict.size(), 1u);
        EXPECT_EQ(verdict[0]["value"], 3);
        EXPECT_TRUE(eventsOf(trace, "set", "key", win ? "Lose" : "Win").empty());
        // Tapped 2 s in; the box starts turning 1 s later and is open 2 s after that.
        const double loaded = eventTimes(trace, "scene", "name", "15")[0];
        EXPECT_NEAR(verdict[0]["t"].get<double>() - loaded, 5.0, 2 * kFrameSlack);
        EXPECT_NEAR(eventTimes(trace, "scene", "name", "1")[0] - verdict[0]["t"].get<double>(), win ? 5.0 : 3.0, kFrameSlack);
        EXPECT_EQ(eventsOf(trace, "set", "key", "Box")[0]["value"], 1);
    }
    EXPECT_EQ(layouts, (std::set<int>{0, 1}));
}

TEST(WhatIsInTheBox, TheAnswersTakeATapOnlyOnceThePopUpIsInAndOnlyOne) {
    // A tap at 0.5 s meets disabled colliders; the one at 2 s answers; the one after it finds
    // no answer left to tap.
    DragLevel level(15, "wait-scene 15\nwait 0.5\nclick 340 580\nwait 1.5\nclick Right\nwait 0.2\nclick 340 580\n");
    ASSERT_TRUE(level.loaded());
    started(level);
    WhatIsInTheBoxHandler& h = handler(level);
    Entity* left = h.LeftButton.get();
    level.run->seconds(1.2);
    EXPECT_TRUE(h.userSelected.empty()) << "tapped before the pop-up was in";
    EXPECT_TRUE(h.LeftButton && h.RightButton);
    EXPECT_FALSE(left->get<engine::Collider>()->enabled);
    level.run->seconds(0.5);
    EXPECT_TRUE(left->get<engine::Collider>()->enabled);
    EXPECT_NEAR(h.PopUp->localScale.x, 1.0f, 1e-5f);
    ASSERT_TRUE(level.run->until([&] { return !h.userSelected.empty(); }, 2.0));
    EXPECT_EQ(h.userSelected, "Right");
    level.run->frame();
    EXPECT_FALSE(h.LeftButton) << "both answers go with the tap";
    EXPECT_FALSE(h.Hint->activeSelf()) << "\"Tap your guess\" goes with it";
    EXPECT_FALSE(h.RightButton);
    level.run->seconds(0.6);
    EXPECT_EQ(h.userSelected, "Right");
    EXPECT_NEAR(h.PopUp->localScale.x, 0.0f, 1e-5f);
    // The box turns a quarter; the result is reported once.
    level.run->seconds(3.0);
    const glm::vec3 turned = glm::degrees(glm::eulerAngles(h.Box->localRotation));
    EXPECT_NEAR(turned.y, 90.0f, 0.1f);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);
}

TEST(WhatIsInTheBox, TheOtherSidesArrowsPulseUntilTheSceneEnds) {
    for (const char* answer : {"Left", "Right"}) {
        SCOPED_TRACE(answer);
        DragLevel level(15, tap(answer));
        ASSERT_TRUE(level.loaded());
        started(level);
        WhatIsInTheBoxHandler& h = handler(level);
        // Tapping left pulses RightBlink's sprites and leaves LeftBlink's, and the other way round.
        Entity* pulsing = std::string(answer) == "Left" ? h.RightBlink.get() : h.LeftBlink.get();
        Entity* still = std::string(answer) == "Left" ? h.LeftBlink.get() : h.RightBlink.get();
        auto alpha = [](Entity* holder) { return holder->child(0)->get<engine::MeshRenderer>()->materials[0]->color.a; };
        // The lowest and highest alpha over one back-and-forth of the pulse.
        auto swing = [&] {
            float low = 1.0f, high = 0.0f;
            for (int f = 0; f < 60; ++f) {
                level.run->frame();
                low = std::min(low, alpha(pulsing));
                high = std::max(high, alpha(pulsing));
            }
            return std::pair{low, high};
        };
        ASSERT_TRUE(level.run->until([&] { return !h.userSelected.empty(); }, 3.0));
        level.run->frame();
        const auto [low, high] = swing();
        EXPECT_NEAR(low, 0.3f, 0.01f);
        EXPECT_NEAR(high, 1.0f, 0.01f);
        EXPECT_EQ(alpha(still), 1.0f);
        level.run->seconds(2.5);  // the verdict is out; the pulse goes on
        EXPECT_EQ(level.run->scene(), "15");
        EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);
        const auto [lowLater, highLater] = swing();
        EXPECT_NEAR(lowLater, 0.3f, 0.01f);
        EXPECT_NEAR(highLater, 1.0f, 0.01f);
        EXPECT_EQ(pulsing->childCount(), still->childCount());
    }
}

TEST(WhatIsInTheBox, TheQuestionsRunInTurnAndWrapAfterTheNineteenth) {
    struct Case {
        int stored;
        int shown;
        int next;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{7, 7, 8}, Case{17, 17, 18}, Case{18, 18, 0}, Case{19, 0, 1}, Case{-3, 0, 1}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        DragLevel level(15, tap("Left"), {{"Box", c.stored}});
        ASSERT_TRUE(level.loaded());
        started(level);
        WhatIsInTheBoxHandler& h = handler(level);
        EXPECT_EQ(h.ActiveObject.size(), 19u);
        EXPECT_EQ(h.mainCounter, c.shown);
        for (int q = 0; q < 19; ++q) EXPECT_EQ(h.ActiveObject[q]->activeSelf(), q == c.shown) << q;
        ASSERT_TRUE(level.untilHandOff(15.0));
        EXPECT_EQ(level.stored("Box"), c.next);
    }
}

TEST(WhatIsInTheBox, TheThirdHandOffOfARunGoesThroughTheLoadingScreenToSceneOne) {
    DragLevel level(15, tap("Left"), {}, 13);
    ASSERT_TRUE(level.loaded());
    EXPECT_EQ(GameManager::i->counter, 2);
    ASSERT_TRUE(level.untilHandOff(15.0));
    EXPECT_EQ(level.run->scene(), "0");
    EXPECT_EQ(GameManager::i->counter, 3);
    EXPECT_EQ(GameManager::i->sceneName, 1);
    EXPECT_FALSE(GameManager::i->scorePanel->activeSelf());
}
