// Scene "13", the swipe level, played through the real loop: a swipe on the ball through the
// pointer path, the ball rolled by real Bullet forces and stopped in a real trigger contact.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "levels/drag/SwipeDir.h"
#include "tests/levels/drag/DragLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// An upward swipe from the ball, `length` reference pixels long and lasting `seconds`: the
// longer the swipe, the further the ball rolls, however quick the flick.
std::string swipe(int length, double seconds, const std::string& more = "") {
    return "wait-scene 13\nwait 1.2\ndrag 540 520 540 " + std::to_string(520 + length) + " " + std::to_string(seconds) +
           "\n" + more;
}

SwipeDir& ball(DragLevel& level) { return *level.run->world().findBehaviour<SwipeDir>(); }

}  // namespace

TEST(Swipe, WhereTheBallComesToRestDecidesAndTheLevelHandsOffAfterItsWait) {
    struct Case {
        int length;              // reference pixels up the screen
        const char* prize;       // the object whose trigger the ball rests in
        float laneFrom, laneTo;  // that stop's stretch of the lane (the second bomb lies further on)
        const char* logLine;     // "" when its outcome writes none
        bool win;
        double handOffWait;
    };
    // Each stop down the lane is the middle of its band of swipe lengths, a quick flick or a
    // slower stroke alike: a player aims by how far the finger goes.
    const Case cases[] = {
        {200, "Cube", -1.8f, 1.0f, "Entered", false, 2.5},    {380, "Gift", 1.0f, 2.5f, "Gift", true, 5.0},
        {550, "Bomb", 2.5f, 4.0f, "bomb", false, 5.0},        {700, "Mobile", 4.0f, 5.5f, "", true, 5.0},
        {850, "Currency", 5.5f, 7.0f, "Currency", true, 5.0}, {975, "Bomb", 7.0f, 8.5f, "bomb", false, 5.0},
        {1250, "Diamond", 8.5f, 10.0f, "Diamond", true, 5.0},
    };
    for (const Case& c : cases)
        for (double seconds : {0.1, 0.3}) {
            SCOPED_TRACE(std::to_string(c.length) + " px in " + std::to_string(seconds) + " s");
            DragLevel level(13, swipe(c.length, seconds), {{"Win", 3}, {"Lose", 4}});
            ASSERT_TRUE(level.loaded());
            EXPECT_EQ(level.stored("Scene"), 13);
            // Where along the lane the ball was braked and decided.
            ASSERT_TRUE(level.run->until([&] { return ball(level).TriggerBool; }, 12.0)) << "never decided";
            const Entity* lane = level.run->find("Lane");
            const float along =
                (glm::inverse(lane->worldRotation()) * (level.run->find("Ball")->worldPosition() - lane->worldPosition())).z;
            const float ballRadius = 0.45f;  // the sphere is in a stop's trigger from when it overlaps it
            EXPECT_GT(along, c.laneFrom - ballRadius);
            EXPECT_LT(along, c.laneTo + ballRadius);
            ASSERT_TRUE(level.untilHandOff(15.0)) << "no hand-off";
            EXPECT_EQ(level.run->scene(), "14");
            EXPECT_EQ(GameManager::i->counter, 1);
            Trace trace = level.run->finish();

            // One verdict, of the right kind, and nothing from the other.
            const auto verdicts = eventsOf(trace, "set", "key", c.win ? "Win" : "Lose");
            ASSERT_EQ(verdicts.size(), 1u);
            EXPECT_EQ(verdicts[0]["value"], c.win ? 4 : 5);
            EXPECT_TRUE(eventsOf(trace, "set", "key", c.win ? "Lose" : "Win").empty());
            std::vector<std::string> lines;
            for (const auto& e : eventsOf(trace, "log"))
                if (e["text"] != "LoadingComplete" && e["text"] != "seed 1") lines.push_back(e["text"]);
            EXPECT_EQ(lines, c.logLine[0] ? std::vector<std::string>{c.logLine} : std::vector<std::string>{});

            // The verdict comes at the end of the sequence: at once for the cube, after the punches
            // and the flight for the others; the hand-off after its own wait.
            const double verdict = verdicts[0]["t"].get<double>();
            EXPECT_NEAR(eventTimes(trace, "scene", "name", "14")[0] - verdict, c.handOffWait, kFrameSlack);
            EXPECT_NEAR(eventTimes(trace, "set", "key", "MorselaLevel")[0] - verdict, c.handOffWait, kFrameSlack);
            if (c.logLine[0] && std::string(c.prize) != "Cube") {
                const double touched = eventTimes(trace, "log", "text", c.logLine)[0];
                const double sequence = std::string(c.prize) == "Currency" ? 1.5 : 2.0;  // one punch or two, then the flight
                EXPECT_NEAR(verdict - touched, sequence, 2 * kFrameSlack);
            }
        }
}

TEST(Swipe, TheTouchedObjectPlaysItsSequence) {
    {
        SCOPED_TRACE("a prize is flown to the showcase and turned, the twinkle plays");
        DragLevel level(13, swipe(380, 0.2));
        ASSERT_TRUE(level.loaded());
        Entity* gift = level.run->find("Gift");
        ASSERT_TRUE(level.run->until([&] { return ball(level).TriggerBool; }, 10.0));
        ASSERT_TRUE(level.run->until([&] { return GameManager::i->winCounter == 1; }, 4.0));
        EXPECT_NEAR(gift->localPosition.x, 1.44f, 1e-4f);
        EXPECT_NEAR(gift->localPosition.y, 7.63f, 1e-4f);
        EXPECT_NEAR(gift->localPosition.z, -0.15f, 1e-4f);
        EXPECT_NEAR(gift->localScale.x, 1.0f, 1e-4f) << "punches settle back";
        EXPECT_TRUE(level.run->find("Twinkle")->get<engine::ParticleEffect>()->isPlaying());
        level.run->seconds(1.1);
        const glm::vec3 turned = glm::degrees(glm::eulerAngles(gift->localRotation));
        EXPECT_NEAR(std::abs(turned.y), 20.0f, 0.5f);
    }
    {
        SCOPED_TRACE("the bomb is destroyed before the hand-off, the explosion is its own entity");
        DragLevel level(13, swipe(550, 0.2));
        ASSERT_TRUE(level.loaded());
        ASSERT_TRUE(level.run->until([&] { return GameManager::i->loseCounter == 1; }, 12.0));
        level.run->frame();
        int bombs = 0;
        level.run->world().forEachEntity([&](Entity& e) { bombs += e.name == "Bomb" && !e.isDestroyed(); });
        EXPECT_EQ(bombs, 1) << "the other bomb stays";
        EXPECT_TRUE(level.run->find("BombParticle")->get<engine::ParticleEffect>()->isPlaying());
    }
    {
        SCOPED_TRACE("the cube shows the try-again panel for the 2.5 s before the hand-off");
        DragLevel level(13, swipe(200, 0.2));
        ASSERT_TRUE(level.loaded());
        Entity* panel = level.run->find("TryAgain");
        level.run->frame();  // the level has started
        EXPECT_FALSE(panel->activeSelf());
        ASSERT_TRUE(level.run->until([&] { return panel->activeSelf(); }, 10.0));
        EXPECT_EQ(GameManager::i->loseCounter, 1);
        const double shown = level.run->time();
        level.run->seconds(2.4);
        EXPECT_TRUE(panel->activeSelf()) << "still up to be read";
        ASSERT_TRUE(level.untilHandOff(1.0));
        EXPECT_NEAR(level.run->time() - shown, 2.5, kFrameSlack);
    }
}

TEST(Swipe, ALetGoWithoutAnUpwardSwipeLeavesTheBallOnTheStartMat) {
    // A press and release, and a swipe that only goes down: no force, the ball rests where it
    // stood, is braked and the mat under it decides.
    for (const char* input : {"press Ball\nwait 0.3\nrelease\n", "drag 540 520 540 200 0.5\n"}) {
        SCOPED_TRACE(input);
        DragLevel level(13, std::string("wait-scene 13\nwait 1.2\n") + input);
        ASSERT_TRUE(level.loaded());
        Entity* body = level.run->find("Ball");
        const glm::vec3 start = body->worldPosition();
        const auto alpha = [&](const char* hint) { return level.run->find(hint)->get<engine::TextLabel>()->color.a; };
        level.run->seconds(0.2);
        EXPECT_EQ(alpha("Hint"), 1.0f) << "the hints stay until the ball is let go";
        ASSERT_TRUE(level.run->until([&] { return !ball(level).isplay; }, 5.0)) << "the release never came";
        EXPECT_EQ(ball(level).rotationY, 0.0f);
        EXPECT_LT(glm::length(body->worldPosition() - start), 0.02f);
        EXPECT_FALSE(level.run->find("SwipeCue")->activeSelf());
        level.run->frame();
        EXPECT_EQ(ball(level).rb->drag, 10.0f) << "braked on the next frame";
        ASSERT_TRUE(level.run->until([&] { return ball(level).TriggerBool; }, 1.0));
        EXPECT_EQ(GameManager::i->loseCounter, 1);
        EXPECT_TRUE(level.run->find("TryAgain")->activeSelf());
        // and fade with it
        level.run->seconds(0.4);
        EXPECT_EQ(alpha("Hint"), 0.0f);
        EXPECT_EQ(alpha("SubHint"), 0.0f);
    }
}

TEST(Swipe, ContactsAreExaminedOnlyOnceTheBallIsBrakedAndOnlyTheFirst) {
    DragLevel level(13, swipe(1250, 0.2));
    ASSERT_TRUE(level.loaded());
    SwipeDir& s = ball(level);
    // Rolling over the gift, bomb, mobile, currency and second bomb tiles examines nothing.
    ASSERT_TRUE(level.run->until([&] { return !s.isplay; }, 5.0));
    while (s.rb->drag != 10.0f) {
        EXPECT_FALSE(s.TriggerBool);
        level.run->frame();
        ASSERT_LT(level.run->time(), 30.0);
    }
    ASSERT_TRUE(level.run->until([&] { return s.TriggerBool; }, 1.0));
    // Still resting in the diamond's trigger, later contacts change nothing.
    level.run->seconds(4.0);
    EXPECT_EQ(GameManager::i->winCounter, 1);
    EXPECT_EQ(GameManager::i->loseCounter, 0);
}

TEST(Swipe, TheThirdHandOffOfARunGoesThroughTheLoadingScreen) {
    // From scene 11 the two test levels before it hand off first.
    DragLevel level(13, swipe(380, 0.2), {}, 11);
    ASSERT_TRUE(level.loaded());
    EXPECT_EQ(GameManager::i->counter, 2);
    ASSERT_TRUE(level.untilHandOff(15.0));
    EXPECT_EQ(level.run->scene(), "0");
    EXPECT_EQ(GameManager::i->counter, 3);
    EXPECT_EQ(GameManager::i->sceneName, 14);
    EXPECT_FALSE(GameManager::i->scorePanel->activeSelf());
}

TEST(Swipe, RestartPlaysTheSceneAgainWithoutAHandOff) {
    DragLevel level(13, swipe(200, 0.2, "wait 0.5\nclick RestartButton\n"));
    ASSERT_TRUE(level.loaded());
    ASSERT_TRUE(level.run->until([&] { return GameManager::i->loseCounter == 1; }, 10.0));
    // The fresh scene: the ball back on the mat, the swipe to be made again.
    ASSERT_TRUE(level.run->until([&] { return ball(level).isplay; }, 1.0));
    EXPECT_EQ(level.run->scene(), "13");
    level.run->seconds(3.0);
    EXPECT_EQ(level.run->scene(), "13");
    EXPECT_EQ(GameManager::i->counter, 0);
    Trace trace = level.run->finish();
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "13", "13"}));
    EXPECT_TRUE(eventsOf(trace, "set", "key", "MorselaLevel").empty());
}
