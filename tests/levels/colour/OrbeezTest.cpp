// Scene 10, the orbeez balloon: a right and a wrong pick with the pop (5 a frame to 100), the
// balls falling free, the verdict 1 s later and the hand-off 3 s after it; the ball sound only
// for ball-on-ball contacts; the seven-colour cycle; the third hand-off through scene 0.
#include <gtest/gtest.h>

#include <regex>

#include "levels/colour/OrbeezHandler.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// The index is the number stored under "Orbeez" and has to match the order of the handler's mat1:
// a stored 2 plays "Blue" with mat1[2].
const std::vector<std::string> kColours{"Purple", "Green", "Blue", "Pink", "Orange", "Yellow", "Red"};

// The pick is pasted in as it stands, so it must end with its own newline or the wait would join
// its script line. The button stays hidden until a colour is picked, hence the 0.6 s before the
// click on it.
std::string pickThenPop(const std::string& pick) {
    return "wait-scene 10\nwait 1\n" + pick + "wait 0.6\nclick MainButton\n";
}

// True while at least one ball is still held, so false means that all of them have been let go. An
// empty list gives false too, which is why OrbeezPick first asserts at least 20 balls.
bool anyKinematic(OrbeezHandler& h) {
    for (auto& ball : h.Balls)
        if (ball->get<engine::RigidBody>()->isKinematic) return true;
    return false;
}

}  // namespace

class OrbeezPick : public ::testing::TestWithParam<bool> {};

TEST_P(OrbeezPick, PopsFiveAFrameFreesTheBallsAndJudgesOneSecondLater) {
    const bool right = GetParam();
    const std::string colour = kColours[2];
    ColourRun r({10}, {{"Scene", 10}, {"Orbeez", 2}}, pickThenPop(right ? "click " + colour + "\n" : clickAnyBut(colour)));
    ASSERT_TRUE(r->untilScene("10", 10.0));
    r->frame();
    OrbeezHandler* h = r.handler<OrbeezHandler>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->correctName, colour);
    ASSERT_GE(h->Balls.size(), 20u);
    for (auto& ball : h->Balls) EXPECT_EQ(ball->get<engine::MeshRenderer>()->materials[0], h->mat1[2].mat1);
    // A rand of 1 puts the right answer on the handler's right option, another value on its left.
    // The local bool named right is the test's parameter, not that option.
    EXPECT_EQ((h->rand == 1 ? h->right : h->left)->name, colour);
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_FALSE(shown(h->final.get()));
    EXPECT_TRUE(anyKinematic(*h));

    ASSERT_TRUE(r->until([&] { return shown(h->mainButton.get()); }, 3.0)) << "the pick brings up the button";
    Entity* picked = optionOf(*h, right);
    EXPECT_EQ(h->userSelected, picked->name);
    EXPECT_FALSE(shown(right ? optionOf(*h, false) : optionOf(*h, true)));

    // The pop: one step of 5 a frame from the frame of the click, the balloon gone at 100.
    auto weight = [&] { return h->Blend->get<engine::DeformableMesh>()->blendWeight; };
    ASSERT_TRUE(r->until([&] { return !shown(h->mainButton.get()); }, 3.0));
    // The first sample is taken in the frame that hides the button, before another one runs, so
    // the list opens with 0.
    std::vector<float> weights{weight()};
    // The weight is also read after the frame that hides the balloon, which puts the final 100 in
    // the list. A full pop gives 21 samples, 0 to 100 in fives; the limit of 40 ends the loop if
    // the balloon never goes.
    while (shown(h->Blend.get()) && weights.size() < 40) {
        EXPECT_TRUE(anyKinematic(*h));
        r->frame();
        weights.push_back(weight());
    }
    std::vector<float> expected;
    for (int i = 0; i <= 100; i += 5) expected.push_back(float(i));
    EXPECT_EQ(weights, expected);
    const double released = r->time();
    EXPECT_TRUE(shown(h->final.get()));
    EXPECT_FALSE(anyKinematic(*h));
    const float before = h->Balls[0]->worldPosition().y;
    r->seconds(0.5);
    EXPECT_LT(h->Balls[0]->worldPosition().y, before - 0.1f) << "the balls fall under physics";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);

    ASSERT_TRUE(r->untilScene("11", 6.0));
    EXPECT_EQ(r.stored("Orbeez"), 3);
    EXPECT_EQ(r.stored(right ? "Win" : "Lose"), 1);
    EXPECT_EQ(r.stored(right ? "Lose" : "Win"), 0);
    Trace trace = r->finish();
    const auto verdict = eventTimes(trace, "set", "key", right ? "Win" : "Lose");
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_NEAR(verdict[0] - released, 1.0, kFrameSlack);
    EXPECT_NEAR(eventTimes(trace, "scene", "name", "11")[0] - verdict[0], 3.0, kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(Pick, OrbeezPick, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Right" : "Wrong"); });

TEST(Orbeez, TheVerdictShowsItsMarkConfettiAndSound) {
    // With nothing stored under "Orbeez" the level plays variant 0, so kColours[0] is the right
    // answer.
    ColourRun r({10}, {{"Scene", 10}}, pickThenPop("click " + kColours[0] + "\n"));
    ASSERT_TRUE(r->untilScene("10", 10.0));
    OrbeezHandler* h = nullptr;
    ASSERT_TRUE(r->until([&] { return (h = r.handler<OrbeezHandler>()) && GameManager::i->winCounter == 1; }, 8.0));
    EXPECT_EQ(h->ConfettiFx->plays, 1u);
    EXPECT_TRUE(h->winSfx->isPlaying());
    EXPECT_FALSE(h->loseFx->isPlaying());
    r->seconds(0.5 + kFrame);
    EXPECT_EQ(fill(h->tick.get()), 1.0f);
    EXPECT_EQ(fill(h->cross.get()), 0.0f);
}

// Ball contacts sound at a pitch from 1 to 2; with the balls named otherwise nothing sounds.
class BallSound : public ::testing::TestWithParam<bool> {};

TEST_P(BallSound, OnlyContactsWithABallSound) {
    const bool named = GetParam();
    // Group 2 holds the path in front of the name and is empty for a bare name: "Ball" becomes
    // "Bead" and "/Balls/B12/Ball" becomes "/Balls/B12/Bead". The quotes in the pattern keep
    // longer names such as "Balls" as they are.
    ScenePatch rename = [](int, SceneJson& doc) {
        // The names, and every reference to them.
        doc = SceneJson::parse(std::regex_replace(doc.dump(), std::regex("\"(Ball|(/Balls/B[0-9]+/)Ball)\""), "\"$2Bead\""));
    };
    ColourRun r({10}, {{"Scene", 10}}, pickThenPop(clickAnyColour()), 3, named ? ScenePatch{} : rename);
    ASSERT_TRUE(r->untilScene("10", 10.0));
    OrbeezHandler* h = nullptr;
    ASSERT_TRUE(r->until([&] { return (h = r.handler<OrbeezHandler>()) && !anyKinematic(*h); }, 6.0));
    int soundingFrames = 0;
    // A set keeps each pitch once. The resting pitch of 1 can be among them, so more than 2 values
    // prove at least two fresh draws, while a silent run leaves just the 1.
    std::set<float> pitches;
    for (int frame = 0; frame < 60; ++frame) {
        r->frame();
        if (h->ballSfx->isPlaying()) ++soundingFrames;
        pitches.insert(h->ballSfx->pitch);
    }
    if (named) {
        EXPECT_GT(soundingFrames, 0);
        EXPECT_GT(pitches.size(), 2u) << "every contact draws a new pitch";
        for (float p : pitches) {
            EXPECT_GE(p, 1.0f);
            EXPECT_LE(p, 2.0f);
        }
    } else {
        EXPECT_EQ(soundingFrames, 0);
        EXPECT_EQ(pitches, std::set<float>{1.0f});
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BallSound, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Ball" : "Bead"); });

class OrbeezVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(OrbeezVariant, PlaysTheStoredColourAndStoresTheNextOfSeven) {
    const VariantCase c = GetParam();
    ColourRun r({10}, {{"Scene", 10}, {"Orbeez", c.stored}}, pickThenPop(clickAnyColour()));
    ASSERT_TRUE(r->untilScene("10", 10.0));
    r->frame();
    OrbeezHandler* h = r.handler<OrbeezHandler>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->mainMat, c.played);
    EXPECT_EQ(h->correctName, kColours[size_t(c.played)]);
    EXPECT_EQ(h->Balls.back()->get<engine::MeshRenderer>()->materials[0], h->mat1[size_t(c.played)].mat1);
    ASSERT_TRUE(r->untilScene("11", 10.0));
    EXPECT_EQ(r.stored("Orbeez"), c.after);
}

// After the last colour, 6, the stored number wraps to 0. A 9 lies outside the seven colours and
// is played as 0, so the next stored number is 1.
INSTANTIATE_TEST_SUITE_P(Cycle, OrbeezVariant,
                         ::testing::Values(VariantCase{0, 0, 1}, VariantCase{5, 5, 6}, VariantCase{6, 6, 0},
                                           VariantCase{9, 0, 1}),
                         storedName);

TEST(Orbeez, TheThirdHandOffOfARunGoesThroughTheLoadingScreen) {
    // Stand-ins for scenes 8 and 9 make this level's hand-off the third of the run.
    ColourRun r({10}, {{"Scene", 8}}, pickThenPop(clickAnyColour()) + "wait-scene 0\nwait 1\nclick NextButton\n");
    ASSERT_TRUE(r->untilScene("10", 10.0));
    ASSERT_TRUE(r->untilScene("0", 10.0));
    r.checkThirdHandOff(11);
    ASSERT_TRUE(r->untilScene("11", 10.0));
    // The leading "0" is the scene the run starts from. The hand-offs 8 to 9 and 9 to 10 go
    // direct, and the third passes through "0" before "11".
    EXPECT_EQ(scenesLoaded(r->finish()), (std::vector<std::string>{"0", "8", "9", "10", "0", "11"}));
    EXPECT_EQ(r.stored("Orbeez"), 1);
}
