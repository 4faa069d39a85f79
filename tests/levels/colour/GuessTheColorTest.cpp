// Scene 3, guess the colour: the hidden colour of each variant, the press that deforms the egg
// two a frame for fifty frames (its inner mesh following), and the variant cycle over visits.
#include <gtest/gtest.h>

#include "levels/colour/GuessTheColorHandler.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// Indexed by the handler's mainMat, in step with kMaterials below: index 3 must be "Purple" here
// and "ColourGooPurple" there. A variant added to one list needs its partner at the same index in
// the other.
const std::vector<std::string> kColours{"Blue", "Red", "Green", "Purple", "Yellow"};
const std::vector<std::string> kMaterials{"ColourGooBlue", "ColourGooRed", "ColourGooGreen", "ColourGooPurple",
                                          "ColourGooYellow"};

// The colour clicked may be the right or the wrong one, so the tests that use this script check
// the sum of the win and lose counters. The 0.6 s gap leaves time to look at the mesh between pick
// and press.
const std::string kPickThenPress = "wait-scene 3\nwait 1\n" + clickAnyColour() + "wait 0.6\nclick PressButton\n";

}  // namespace

TEST(GuessTheColor, ThePressDeformsTheEggTwoAFrameAndJudgesInItsFiftiethFrame) {
    ColourRun r({3, 4}, {{"Scene", 3}}, kPickThenPress);
    ASSERT_TRUE(r->untilScene("3", 10.0));
    r->frame();
    GuessTheColorHandler* h = r.handler<GuessTheColorHandler>();
    ASSERT_TRUE(h);
    Entity* egg = h->Blend.entity();
    engine::DeformableMesh* goo = h->blend1.get();
    ASSERT_TRUE(egg && goo);
    EXPECT_EQ(egg->name, "Egg");
    EXPECT_EQ(h->blend1.entity()->parent(), egg);

    // Before the press the step leaves the mesh alone, whatever weight it has.
    h->Blend->blendWeight = 37.0f;
    // Runs on to the pick, with the press still to come. The further frame gives the inner mesh
    // its chance to copy the 37.
    ASSERT_TRUE(r->until([&] { return !h->userSelected.empty(); }, 3.0));
    r->frame();
    EXPECT_EQ(h->Blend->blendWeight, 37.0f);
    EXPECT_EQ(goo->blendWeight, 37.0f) << "the inner mesh follows its parent's weight";
    h->Blend->blendWeight = 0.0f;

    ASSERT_TRUE(r->until([&] { return h->isPressed; }, 2.0));
    EXPECT_FALSE(shown(h->mainButton.get())) << "the press control goes at the press";
    EXPECT_TRUE(h->claySfx->isPlaying());
    // The frame that set isPressed has already stepped once with weight 0, so that weight is the
    // first sample and the count starts at 1.
    std::vector<float> weights{h->Blend->blendWeight};
    int frames = 1;  // the frame of the press ran the first step
    // A blendCounter of 101 marks the end of the press. The cap of 60 stops the loop if that mark
    // is not reached, and the frame count below then fails.
    while (h->blendCounter != 101 && frames < 60) {
        r->frame();
        ++frames;
        weights.push_back(h->Blend->blendWeight);
        if (h->blendCounter != 101) { EXPECT_TRUE(h->claySfx->isPlaying()); }
    }
    EXPECT_EQ(frames, 50) << "the verdict comes in the fiftieth frame of the press";
    ASSERT_EQ(weights.size(), 50u);
    // Sample i holds 2 * i: 0 in the first frame, 98 in the fiftieth. The weight therefore ends
    // short of 100.
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i], float(2 * i)) << "frame " << i + 1;
    EXPECT_FALSE(h->isPressed);
    EXPECT_FALSE(h->claySfx->isPlaying());
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);
    r->frame();
    EXPECT_EQ(goo->blendWeight, 98.0f);
    r->seconds(1.0);
    EXPECT_EQ(h->Blend->blendWeight, 98.0f) << "the last weight stays";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1) << "judged once";
}

class GuessVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(GuessVariant, PlaysTheStoredVariantAndStoresTheNext) {
    const VariantCase c = GetParam();
    ColourRun r({3, 4}, {{"Scene", 3}, {"GuessTheColor", c.stored}}, kPickThenPress);
    ASSERT_TRUE(r->untilScene("3", 10.0));
    r->frame();
    GuessTheColorHandler* h = r.handler<GuessTheColorHandler>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->mainMat, c.played);
    EXPECT_EQ(h->correctName, kColours[size_t(c.played)]);
    const engine::MeshRenderer* inner = h->blend1.entity()->get<engine::MeshRenderer>();
    ASSERT_FALSE(inner->materials.empty());
    EXPECT_EQ(inner->materials[0]->name, kMaterials[size_t(c.played)]);
    ASSERT_TRUE(r->untilScene("4", 10.0));
    r->frame();
    EXPECT_EQ(r.stored("GuessTheColor"), c.after);
    EXPECT_EQ(r.stored("Scene"), 4) << "scene 4 has started";
}

// The next index is counted from the variant played, not from the one stored: 4 wraps to 0, while
// 5 and -3 both play 0 and leave 1.
INSTANTIATE_TEST_SUITE_P(Cycle, GuessVariant,
                         ::testing::Values(VariantCase{0, 0, 1}, VariantCase{1, 1, 2}, VariantCase{2, 2, 3},
                                           VariantCase{3, 3, 4}, VariantCase{4, 4, 0},
                                           // Stored indexes that do not fit read as the first variant.
                                           VariantCase{5, 0, 1}, VariantCase{-3, 0, 1}),
                         storedName);
