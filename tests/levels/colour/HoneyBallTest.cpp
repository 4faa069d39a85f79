// Scene 11, the honey balls: a right and a wrong pick swept up ball by ball (the sound, the
// mark, the shrink, the blob's squash, growth and jump), judged in the frame of the last ball
// and handed off 3 s later with nothing stored for the level; a ball held still is taken once;
// nothing is taken before the pick; any order; the can knocked off for a loss; the colour
// drawn on every visit; the third hand-off through scene 0.
#include <gtest/gtest.h>

#include <cctype>

#include "levels/colour/Colour3Parts.h"
#include "levels/colour/HoneyBallHandler.h"
#include "platform/runtime/Runtime.h"
#include "game/SaveKeys.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

glm::vec2 onScreen(GameRun& run, const Entity& e) {
    // An entity with no screen position gives a point far off the screen, so a pointer sent there
    // touches nothing instead of landing on something by chance.
    return engine::CameraView::of(run.world()).worldToScreen(e.worldPosition()).value_or(glm::vec2(-1000.0f));
}

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for a negative char. The result line shows
    // the colour in capitals while correctName keeps its own case.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool markLit(HoneyBallHandler& h, int i) {
    // The marks are matched to the balls by position alone: child i of Board belongs to Balls[i].
    // Reordering the children in the scene would make these checks read the wrong mark.
    return h.world().findByName("Board")->child(size_t(i))->get<engine::UIImage>()->enabled;
}

// The pointer held on each ball in `order` for a frame, then let go.
void sweep(ColourRun& r, HoneyBallHandler& h, const std::vector<int>& order) {
    // The pointer stays down from ball to ball, so the whole order is one stroke. The order must
    // not be empty, since the release uses its last entry. The release takes a frame of its own,
    // so the run is one frame past the last ball on return.
    for (int i : order) {
        r->runtime().pointerFromDevice(onScreen(*r.run, *h.Balls[size_t(i)]), true);
        r->frame();
    }
    r->runtime().pointerFromDevice(onScreen(*r.run, *h.Balls[size_t(order.back())]), false);
    r->frame();
}

// Gives null when scene 11 does not come up within 10 s, so callers assert on the result before
// using it. The extra second lets the round finish laying itself out before anything is clicked or
// measured.
HoneyBallHandler* laidOut(ColourRun& r) {
    if (!r->untilScene("11", 10.0)) return nullptr;
    r->seconds(1.0);
    return r.handler<HoneyBallHandler>();
}

}  // namespace

class HoneyPick : public ::testing::TestWithParam<bool> {};

TEST_P(HoneyPick, EveryBallTakenOnceDrivesItsMarkAndBlobAndTheLastOneJudges) {
    const bool right = GetParam();
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->limit, 5);
    // The honey's colour is one draw, mainMat, and the answer's name, the blobs' material and the
    // marks' tint must all come from that same entry of mat1.
    EXPECT_EQ(h->correctName, h->mat1[size_t(h->mainMat)].colorName);
    for (int i = 0; i < h->limit; ++i) {
        EXPECT_EQ(h->Blend[size_t(i)]->get<engine::MeshRenderer>()->materials[0], h->mat1[size_t(h->mainMat)].mat1);
        EXPECT_EQ(h->world().findByName("Board")->child(size_t(i))->get<engine::UIImage>()->color,
                  h->mat1[size_t(h->mainMat)].mat1->color);
        EXPECT_FALSE(markLit(*h, i));
        EXPECT_FALSE(h->Balls[size_t(i)]->get<engine::Collider>()->enabled);
    }

    r.click(*optionOf(*h, right));
    EXPECT_EQ(h->userSelected, optionOf(*h, right)->name);
    // Whichever option was not picked must be gone, whether the pick was right or wrong.
    EXPECT_FALSE(shown(right ? optionOf(*h, false) : optionOf(*h, true)));
    // The pick is what makes the balls takeable: their colliders were off in the loop above and
    // are on from here.
    for (auto& ball : h->Balls) EXPECT_TRUE(ball->get<engine::Collider>()->enabled);

    // Ball 2 first: its sound, collider, mark and blob, frame by frame.
    r->runtime().pointerFromDevice(onScreen(*r.run, *h->Balls[2]), true);
    r->frame();
    // The two counters differ: counter2 goes up as balls are taken, while counter holds the index
    // of the latest one. Taking ball 2 first gives 1 and 2, which tells them apart.
    EXPECT_EQ(h->counter2, 1);
    EXPECT_EQ(h->counter, 2);
    Entity& ball = *h->Balls[2];
    Entity& blob = *h->Blend[2];
    EXPECT_FALSE(ball.get<engine::Collider>()->enabled);
    EXPECT_TRUE(ball.get<engine::SoundSource>()->isPlaying());
    EXPECT_GE(ball.get<engine::SoundSource>()->pitch, 1.0f);
    EXPECT_LE(ball.get<engine::SoundSource>()->pitch, 1.5f);
    EXPECT_TRUE(markLit(*h, 2));
    EXPECT_FALSE(markLit(*h, 1));
    // The frame of the take already counts as the first sample. With the 55 frames below that
    // makes 56 samples, enough for the 51 steps of the squash and five more to show that it stays
    // put.
    std::vector<float> weights{blob.get<engine::DeformableMesh>()->blendWeight};
    r->runtime().pointerFromDevice(onScreen(*r.run, ball), false);
    for (int frame = 0; frame < 55; ++frame) {
        r->frame();
        weights.push_back(blob.get<engine::DeformableMesh>()->blendWeight);
        // The loop counts from zero, so 15 is the sixteenth frame after the take and 31 the
        // thirty-second, each just past the end of its tween.
        if (frame == 15) { EXPECT_EQ(ball.localScale, glm::vec3(0.0f)) << "shrunk away in 0.25 s"; }
        if (frame == 31) { EXPECT_EQ(blob.localScale, glm::vec3(1.0f)) << "grown in 0.5 s"; }
    }
    std::vector<float> expected;
    // Two a frame from 0 to 100 inclusive makes 51 values, hence the slice of 51 below.
    for (int j = 0; j <= 100; j += 2) expected.push_back(float(j));
    EXPECT_EQ(std::vector<float>(weights.begin(), weights.begin() + 51), expected);
    EXPECT_EQ(weights.back(), 100.0f);
    r->seconds(0.1);  // the jump takes a second
    EXPECT_LT(glm::distance(blob.worldPosition(), h->BlendPos[2]->worldPosition()), 1e-3f) << "landed on its spot";
    EXPECT_EQ(h->counter2, 1);

    // The rest in one sweep; the verdict comes in the frame of the fifth.
    sweep(r, *h, {0, 1, 3, 4});
    // One ball was taken before and four now, yet the count is 6, not 5: the verdict moves it one
    // past the limit. The can test further down uses this 6 as the sign that the round has been
    // judged.
    EXPECT_EQ(h->counter2, 6);
    EXPECT_EQ(GameManager::i->winCounter, right ? 1 : 0);
    EXPECT_EQ(GameManager::i->loseCounter, right ? 0 : 1);
    // The sweep ran one more frame for the release after the ball that judged, so the verdict's
    // time is a frame back.
    const double judged = r->time() - kFrame;
    EXPECT_EQ(h->ConfettiFx->plays, right ? 1u : 0u);
    EXPECT_EQ(h->winSfx->isPlaying(), right);
    EXPECT_EQ(h->loseFx->isPlaying(), !right);

    ASSERT_TRUE(r->untilScene("12", 4.0));
    Trace trace = r->finish();
    const auto verdict = eventTimes(trace, "set", "key", right ? "Win" : "Lose");
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_NEAR(verdict[0], judged, 1e-3);
    EXPECT_NEAR(eventTimes(trace, "scene", "name", "12")[0] - judged, 3.0, kFrameSlack);
    // A set drops repeated writes, and comparing it whole means that one unexpected key fails the
    // test, such as a variant index stored for this level.
    std::set<std::string> keys;
    for (const auto& e : eventsOf(trace, "set")) keys.insert(e["key"].get<std::string>());
    // The sweep done is kept for the first-time hint, a key of the game's and not the level's.
    EXPECT_EQ(keys, (std::set<std::string>{"val", "Scene", right ? "Win" : "Lose", "MorselaLevel", keys::HintSweep.name}))
        << "the level keeps no progress of its own";
}

INSTANTIATE_TEST_SUITE_P(Pick, HoneyPick, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Right" : "Wrong"); });

TEST(HoneyBall, NothingIsTakenBeforeThePickAndABallHeldStillIsTakenOnce) {
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    const glm::vec2 ball = onScreen(*r.run, *h->Balls[0]);
    r->runtime().pointerFromDevice(ball, true);
    // The pointer rests right on the ball, but its collider is still off, so the hold finds
    // nothing to take.
    r->seconds(0.3);
    r->runtime().pointerFromDevice(ball, false);
    r->frame();
    EXPECT_EQ(h->counter2, 0);
    EXPECT_FALSE(markLit(*h, 0));

    r.click(*optionOf(*h, true));
    // Held over the table, nothing; held still over one ball, that ball once.
    r->runtime().pointerFromDevice(ball + glm::vec2(0.0f, -120.0f), true);
    r->seconds(0.2);
    EXPECT_EQ(h->counter2, 0);
    // The pointer slides from the table to the ball without being lifted. Taking the ball switches
    // its collider off, so the rest of the half second cannot count it again.
    r->runtime().pointerFromDevice(ball, true);
    r->seconds(0.5);
    r->runtime().pointerFromDevice(ball, false);
    r->frame();
    EXPECT_EQ(h->counter2, 1);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
}

TEST(HoneyBall, BallsCanBeTakenInAnyOrderEachDrivingItsOwnMarkAndBlob) {
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    r.click(*optionOf(*h, true));
    for (int i : {4, 0, 3}) {
        // Here the pointer is let go after each ball, so three separate strokes add up just as one
        // sweep does.
        r->runtime().pointerFromDevice(onScreen(*r.run, *h->Balls[size_t(i)]), true);
        r->frame();
        EXPECT_EQ(h->counter, i);
        EXPECT_TRUE(markLit(*h, i));
        r->runtime().pointerFromDevice(onScreen(*r.run, *h->Balls[size_t(i)]), false);
        r->frame();
    }
    EXPECT_FALSE(markLit(*h, 1));
    EXPECT_FALSE(markLit(*h, 2));
    // Long enough for the jump of the last ball taken, which lasts a second, to end.
    r->seconds(1.2);
    for (int i : {4, 0, 3})
        EXPECT_LT(glm::distance(h->Blend[size_t(i)]->worldPosition(), h->BlendPos[size_t(i)]->worldPosition()), 1e-3f);
    // A blob whose ball was not taken is still well away from its spot, which shows that the
    // landing check above does not pass by itself.
    EXPECT_GT(glm::distance(h->Blend[1]->worldPosition(), h->BlendPos[1]->worldPosition()), 0.5f);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
}

TEST(HoneyBall, TheCanKnockedOffItsCrateEndsThePlayAsALossAndTheBallsNoLongerCount) {
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    r.click(*optionOf(*h, true));
    Entity* can = r->find("cane");
    ASSERT_TRUE(can);
    CanKnock* knock = can->behaviour<CanKnock>();
    r->runtime().pointerFromDevice(onScreen(*r.run, *can), true);
    r->frame();
    EXPECT_TRUE(knock->knocked());
    // Once no longer kinematic the can is moved by the physics, so it falls by itself from here.
    EXPECT_FALSE(can->get<engine::RigidBody>()->isKinematic);
    // The rest of the sweep finds the balls dead.
    sweep(r, *h, {0, 1, 2, 3, 4});
    EXPECT_EQ(h->counter2, 0);
    // The loss is counted at the landing and not at the knock, so there is a stretch in between
    // when the balls are dead but nothing has been judged.
    ASSERT_TRUE(r->until([&] { return GameManager::i->loseCounter == 1; }, 3.0)) << "the can lands on the table";
    const double lost = r->time();
    // The can's name is a single space by now, so a search for "cane" would not find it. The
    // pointer taken before the knock is used instead.
    EXPECT_EQ(can->name, " ");
    // The player sees the loss: a cross on the colour picked, and what fell and what was right.
    EXPECT_EQ(GameManager::i->resultShown(), "The can fell! It was " + upper(h->correctName) + ".");
    r->seconds(0.6);
    // The option picked was the right one, but the fall overrules it: the cross fills and the tick
    // stays empty.
    EXPECT_FLOAT_EQ(fill(h->cross.get()), 1.0f);
    EXPECT_FLOAT_EQ(fill(h->tick.get()), 0.0f);
    ASSERT_TRUE(r->untilScene("12", 3.0));
    // A loss by the can hands off 2 s after the landing, sooner than the 3 s that follow a verdict
    // on the balls.
    EXPECT_NEAR(r->time() - lost, 2.0, kFrameSlack);
    EXPECT_EQ(r.stored("Lose"), 1);
    EXPECT_EQ(r.stored("Win"), 0);
    EXPECT_EQ(scenesLoaded(r->finish()), (std::vector<std::string>{"0", "11", "12"}));
}

// Knocked before any pick: the loss still shows, with the honey's colour.
TEST(HoneyBall, TheCanKnockedOffBeforeAnyPickShowsTheLossAndTheColour) {
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    Entity* can = r->find("cane");
    ASSERT_TRUE(can);
    r->runtime().pointerFromDevice(onScreen(*r.run, *can), true);
    r->frame();
    r->runtime().pointerFromDevice(onScreen(*r.run, *can), false);
    // The knock alone shows no result. The text appears with the landing.
    EXPECT_EQ(GameManager::i->resultShown(), "");
    ASSERT_TRUE(r->until([&] { return GameManager::i->loseCounter == 1; }, 3.0)) << "the can lands on the table";
    EXPECT_EQ(GameManager::i->resultShown(), "The can fell! It was " + upper(h->correctName) + ".");
    r->seconds(0.6);
    // Both pairs of marks are checked, since with no pick there is no side on which one could be
    // expected.
    for (Entity* mark : {h->tick.get(), h->tick1.get(), h->cross.get(), h->cross1.get()})
        EXPECT_FLOAT_EQ(fill(mark), 0.0f) << "no mark on an answer not given";
}

TEST(HoneyBall, AfterTheVerdictTheCanStaysPut) {
    ColourRun r({11}, {{"Scene", 11}});
    HoneyBallHandler* h = laidOut(r);
    ASSERT_TRUE(h);
    r.click(*optionOf(*h, true));
    sweep(r, *h, {0, 1, 2, 3, 4});
    ASSERT_EQ(h->counter2, 6);
    Entity* can = r->find("cane");
    r->runtime().pointerFromDevice(onScreen(*r.run, *can), true);
    // Half a second is well inside the 3 s before the hand-off, so the can is still there to be
    // tried.
    r->seconds(0.5);
    EXPECT_FALSE(can->behaviour<CanKnock>()->knocked());
    EXPECT_EQ(GameManager::i->loseCounter + GameManager::i->winCounter, 1);
}

TEST(HoneyBall, TheColourIsDrawnOnEveryVisit) {
    std::set<int> colours;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        ColourRun r({11}, {{"Scene", 11}}, "", seed);
        ASSERT_TRUE(r->untilScene("11", 10.0));
        r->frame();
        colours.insert(r.handler<HoneyBallHandler>()->mainMat);
    }
    // The set drops repeats, so ten seeds must give at least four different colours. A colour
    // fixed in the scene would leave just one.
    EXPECT_GE(colours.size(), 4u);
}

TEST(HoneyBall, TheThirdHandOffOfARunGoesThroughTheLoadingScreen) {
    std::ifstream autoplay(MORSELA_SOURCE_DIR "/content/autoplay/11.script");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. If the script could not be opened the string would be empty, and the wait for
    // scene 0 would fail.
    const std::string script((std::istreambuf_iterator<char>(autoplay)), std::istreambuf_iterator<char>());
    ColourRun r({11}, {{"Scene", 9}}, "wait-scene 11\n" + script);
    ASSERT_TRUE(r->untilScene("11", 10.0));
    // Scene 0 is also where the run began, so scene 11 has to be waited for first. Otherwise the
    // opening screen could be taken for the return to it.
    ASSERT_TRUE(r->untilScene("0", 10.0));
    r.checkThirdHandOff(12);
    EXPECT_EQ(r.stored("Win") + r.stored("Lose"), 3) << "two stand-ins and this round, the autoplay's sweep";
}
