// Scene 7, the clay: the hidden colour in the clay's second material slot, the hold that squashes
// it 2 a frame and judges after fifty held frames, a let-go that pauses and a second press (on
// the pad, the button gone) that carries on, presses before the pick and after the verdict,
// the variant cycle and the third hand-off of a run through the loading screen.
#include <gtest/gtest.h>

#include "levels/colour/ClaySceneHandler.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

const std::vector<std::string> kColours{"Red", "Blue", "Green", "Yellow", "Purple"};

// Where the press button sits, and a point over the clay: both on the press pad.
const std::string kButtonSpot = "540 300";
const std::string kClaySpot = "540 1150";

std::string pickThen(const std::string& pick, const std::string& after) {
    return "wait-scene 7\nwait 1\n" + pick + "wait 0.6\n" + after;
}

std::string holdAt(const std::string& spot, double seconds) {
    return "press " + spot + "\nwait " + std::to_string(seconds) + "\nrelease\n";
}

float weight(ClaySceneHandler& h) { return h.Blend->blendWeight; }

}  // namespace

// ---- a right and a wrong pick ------------------------------------------------------------------

class ClayPick : public ::testing::TestWithParam<bool> {};

TEST_P(ClayPick, FiftyHeldFramesSquashTheClayThenTheVerdictAndTheHandOff) {
    const bool right = GetParam();
    // One long hold; after the verdict another press, which must change nothing.
    const std::string script =
        pickThen(right ? "click Red\n" : clickAnyBut("Red"), "hold PressButton 1.5\nwait 0.5\n" + holdAt(kClaySpot, 0.4));
    ColourRun r({7}, {{"Scene", 7}}, script);
    ASSERT_TRUE(r->ok());
    ASSERT_TRUE(r->untilScene("7", 10.0));
    r->frame();
    ClaySceneHandler* h = r.handler<ClaySceneHandler>();
    ASSERT_TRUE(h);
    const auto& slots = h->Blend.entity()->get<engine::MeshRenderer>()->materials;
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]->name, "ClayRedCore");
    EXPECT_EQ(slots[1]->name, "ClayRed") << "slot 1 holds the hidden colour";
    EXPECT_EQ(h->tempArr, slots);
    EXPECT_EQ(h->correctName, "Red");
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_EQ(weight(*h), 0.0f);

    ASSERT_TRUE(r->until([&] { return !h->userSelected.empty(); }, 3.0));
    EXPECT_EQ(h->userSelected == "Red", right);
    EXPECT_TRUE(shown(h->mainButton.get()));

    // The press: the button goes, the squish sounds, and each held frame adds 2.
    ASSERT_TRUE(r->until([&] { return h->isPressed; }, 2.0));
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_TRUE(h->claySfx->isPlaying());
    EXPECT_EQ(h->counter, 1);
    std::vector<float> weights{weight(*h)};
    while (h->blendCounter != 101 && weights.size() < 60) {
        r->frame();
        weights.push_back(weight(*h));
        if (h->blendCounter != 101) { EXPECT_TRUE(h->claySfx->isPlaying()); }
    }
    ASSERT_EQ(weights.size(), 50u) << "the verdict comes in the fiftieth held frame";
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i], float(2 * i)) << "held frame " << i + 1;
    const double judged = r->time();
    EXPECT_FALSE(h->isPressed);
    EXPECT_FALSE(h->claySfx->isPlaying());
    EXPECT_EQ(h->ConfettiFx->plays, right ? 1u : 0u);
    EXPECT_EQ(h->winSfx->isPlaying(), right);
    EXPECT_EQ(h->loseSfx->isPlaying(), !right);
    EXPECT_EQ(GameManager::i->winCounter, right ? 1 : 0);
    EXPECT_EQ(GameManager::i->loseCounter, right ? 0 : 1);
    r->frame();
    EXPECT_EQ(weight(*h), 101.0f) << "held at 101 from the frame after the verdict";

    // Letting go and pressing again after the verdict changes nothing.
    ASSERT_TRUE(r->until([&] { return !r->runtime().pointer().held; }, 2.0));
    ASSERT_TRUE(r->until([&] { return r->runtime().pointer().held; }, 2.0));
    r->seconds(0.2);
    EXPECT_FALSE(h->isPressed);
    EXPECT_FALSE(h->claySfx->isPlaying());
    EXPECT_EQ(h->blendCounter, 101);
    EXPECT_EQ(weight(*h), 101.0f);
    EXPECT_EQ(fill(right ? h->tick.get() : h->cross1.get()), 1.0f);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);

    ASSERT_TRUE(r->untilScene("8", 4.0));
    EXPECT_NEAR(r->time() - judged, 3.0, kFrameSlack);
    EXPECT_EQ(r.stored("Clay"), 1);
    EXPECT_EQ(r.stored("MorselaLevel"), 1);
    EXPECT_EQ(r.stored(right ? "Win" : "Lose"), 1);
    EXPECT_EQ(r.stored(right ? "Lose" : "Win"), 0);
    EXPECT_EQ(scenesLoaded(r->finish()), (std::vector<std::string>{"0", "7", "8"}));
}

INSTANTIATE_TEST_SUITE_P(Picks, ClayPick, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Right" : "Wrong"); });

// ---- let go, press again -----------------------------------------------------------------------

TEST(Clay, LettingGoPausesAndASecondPressOnThePadCarriesOnFromTheSameWeight) {
    // Twenty held frames on the button, a pause, then a hold where the button was.
    const std::string script = pickThen(
        clickAnyColour(), "press PressButton\nwait 0.31\nrelease\nwait 0.5\npress " + kButtonSpot + "\nwait 1.5\nrelease\n");
    ColourRun r({7}, {{"Scene", 7}}, script);
    ASSERT_TRUE(r->ok());
    ASSERT_TRUE(r->untilScene("7", 10.0));
    ClaySceneHandler* h = nullptr;
    ASSERT_TRUE(r->until([&] { return (h = r.handler<ClaySceneHandler>()) && h->isPressed; }, 4.0));
    const uint64_t voice = h->claySfx->voice;
    ASSERT_TRUE(r->until([&] { return !h->isPressed; }, 1.0));
    EXPECT_EQ(h->blendCounter, 40) << "twenty held frames";
    EXPECT_EQ(h->counter, 0);
    EXPECT_FALSE(h->claySfx->isPlaying()) << "paused with the hold";
    r->seconds(0.3);
    EXPECT_EQ(h->blendCounter, 40);
    EXPECT_EQ(weight(*h), 40.0f) << "the clay keeps its shape while nobody holds it";
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_TRUE(shown(r->find("/Canvas/HoldAgain"))) << "the pause asks for the finger again";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);

    // The second hold comes through the pad; the squish picks up where it paused.
    ASSERT_TRUE(r->until([&] { return h->isPressed; }, 1.0));
    EXPECT_EQ(h->blendCounter, 42);
    EXPECT_FALSE(shown(r->find("/Canvas/HoldAgain")));
    EXPECT_TRUE(h->claySfx->isPlaying());
    EXPECT_EQ(h->claySfx->voice, voice) << "the paused sound carries on";

    // A second press event during the hold (as a second binding would send it) changes nothing.
    r->frame();
    r->world().sendMessage(h->entityId(), "OnPress");
    EXPECT_EQ(h->counter, 2);
    EXPECT_EQ(h->claySfx->voice, voice);
    int last = h->blendCounter;
    while (h->blendCounter != 101) {
        r->frame();
        if (h->blendCounter != 101) { EXPECT_EQ(h->blendCounter, last + 2) << "never back, never faster"; }
        last = h->blendCounter;
        ASSERT_LT(r->time(), 20.0);
    }
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);
}

// ---- no reveal without a pick, none without a press -------------------------------------------

TEST(Clay, PressesBeforeThePickDoNothingAndWithoutAPressAfterItTheRoundWaits) {
    const std::string script =
        "wait-scene 7\nwait 0.5\n" + holdAt(kClaySpot, 0.5) + holdAt(kButtonSpot, 0.3) + "wait 0.3\n" + clickAnyColour();
    ColourRun r({7}, {{"Scene", 7}}, script);
    ASSERT_TRUE(r->ok());
    ASSERT_TRUE(r->untilScene("7", 10.0));
    r->frame();
    ClaySceneHandler* h = r.handler<ClaySceneHandler>();
    ASSERT_TRUE(h);
    ASSERT_TRUE(r->until(
        [&] {
            EXPECT_FALSE(h->isPressed);
            EXPECT_FALSE(h->claySfx->isPlaying());
            EXPECT_FALSE(shown(r->find("/Canvas/HoldAgain")));
            return !h->userSelected.empty();
        },
        4.0));
    EXPECT_EQ(h->blendCounter, 0);
    EXPECT_EQ(h->counter, 0);
    r->seconds(5.0);
    EXPECT_EQ(h->blendCounter, 0);
    EXPECT_EQ(weight(*h), 0.0f);
    EXPECT_TRUE(shown(h->mainButton.get())) << "still waiting for its press";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
    EXPECT_EQ(r->scene(), "7");
}

// ---- the variant cycle -----------------------------------------------------------------------

class ClayVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ClayVariant, PlaysTheStoredColourAndStoresTheNext) {
    const VariantCase c = GetParam();
    ColourRun r({7}, {{"Scene", 7}, {"Clay", c.stored}}, pickThen(clickAnyColour(), "hold PressButton 1.2\n"));
    ASSERT_TRUE(r->untilScene("7", 10.0));
    r->frame();
    ClaySceneHandler* h = r.handler<ClaySceneHandler>();
    ASSERT_TRUE(h);
    const size_t v = size_t(c.played);
    EXPECT_EQ(h->mainMat, c.played);
    EXPECT_EQ(h->correctName, kColours[v]);
    const auto& slots = h->Blend.entity()->get<engine::MeshRenderer>()->materials;
    EXPECT_EQ(slots[0], h->mat1[v].mat);
    EXPECT_EQ(slots[1], h->mat[v].mat);
    EXPECT_EQ(slots[1]->name, "Clay" + kColours[v]);
    ASSERT_TRUE(r->untilScene("8", 10.0));
    EXPECT_EQ(r.stored("Clay"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cycle, ClayVariant,
                         ::testing::Values(VariantCase{0, 0, 1}, VariantCase{2, 2, 3}, VariantCase{4, 4, 0},
                                           // Stored indexes that do not fit read as the first colour.
                                           VariantCase{5, 0, 1}, VariantCase{-1, 0, 1}),
                         storedName);

// ---- the third hand-off of a run -------------------------------------------------------------

TEST(Clay, TheThirdHandOffOfARunGoesThroughTheLoadingScreenToScene8) {
    // Stand-ins for scenes 5 and 6 hand off first, so scene 7's is the third.
    ColourRun r({7}, {{"Scene", 5}},
                pickThen(clickAnyColour(), "hold PressButton 1.2\n") + "wait-scene 0\nwait 1\nclick NextButton\n");
    ASSERT_TRUE(r->untilScene("7", 15.0));
    ASSERT_TRUE(r->untilScene("0", 10.0));
    r.checkThirdHandOff(8);
    EXPECT_EQ(r.stored("Clay"), 1);
    ASSERT_TRUE(r->untilScene("8", 10.0));
    EXPECT_TRUE(shown(r->find("/GameManager/ScorePanel")));
    EXPECT_EQ(scenesLoaded(r->finish()), (std::vector<std::string>{"0", "5", "6", "7", "0", "8"}));
}
