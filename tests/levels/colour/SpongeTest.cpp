// Scene 4, the sponge: the liquid's colour in the glass and the spray, the squeeze in the
// physics step (spray at 50, column past 60, verdict at 100), a column already full, the
// variant logged at the start and the six-colour cycle.
#include <gtest/gtest.h>

#include "levels/colour/SpongeSceneHandler.h"
#include "platform/runtime/Runtime.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// The index is the number stored under "SpongeColor" and follows the order of the handler's mat
// list.
const std::vector<std::string> kColours{"Pink", "Green", "Blue", "Orange", "Red", "Purple"};

const std::string kPickThenPress = "wait-scene 4\nwait 1\n" + clickAnyColour() + "wait 0.6\nclick PressButton\n";

// What one physics step left behind, seen after each frame.
struct Sample {
    int counter;
    float weight, weight1;
    // A running total of plays, not a playing flag, so it stays at 1 once the spray has started
    // and would reach 2 if it were started again.
    uint32_t sprays;
    bool liquidShown;
    float column;
    bool sound;
};

Sample sample(SpongeSceneHandler& h) {
    return {h.blendCounter,
            h.Blend->blendWeight,
            h.Blend1->blendWeight,
            h.waterParticles->plays,
            h.waterObject->child(0)->activeSelf(),
            h.waterObject->localScale.y,
            h.claySfx->isPlaying()};
}

}  // namespace

struct ColumnCase {
    const char* name;
    float startScale;  // the column's scale y before the squeeze
    // False when the starting scale is already 0.3 or more, the height at which the column stops
    // growing.
    bool grows;
};

class Squeeze : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(Squeeze, SprayAtFiftyColumnPastSixtyAndTheVerdictAtAHundred) {
    const ColumnCase c = GetParam();
    ColourRun r({3, 4}, {{"Scene", 4}}, kPickThenPress);
    ASSERT_TRUE(r->untilScene("4", 10.0));
    r->frame();
    SpongeSceneHandler* h = r.handler<SpongeSceneHandler>();
    ASSERT_TRUE(h);
    // Set after the handler has started and well before the press, so the squeeze begins from this
    // height.
    h->waterObject->localScale.y = c.startScale;

    // Until the press the physics step holds both meshes at 0, whatever they were given.
    h->Blend->blendWeight = 37.0f;
    h->Blend1->blendWeight = 37.0f;
    r->seconds(0.1);
    EXPECT_EQ(h->Blend->blendWeight, 0.0f);
    EXPECT_EQ(h->Blend1->blendWeight, 0.0f);
    EXPECT_FALSE(h->waterObject->child(0)->activeSelf());

    ASSERT_TRUE(r->until([&] { return h->isPressed; }, 3.0));
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_FALSE(h->claySfx->isPlaying()) << "the press itself starts no sound";
    std::vector<Sample> samples{sample(*h)};
    // The counter rises by 2 a step and 101 marks the finished squeeze. The limit of 80 samples
    // ends the loop if that value never comes, and the assert below then fails.
    while (h->blendCounter != 101 && samples.size() < 80) {
        r->frame();
        samples.push_back(sample(*h));
    }
    ASSERT_EQ(samples.back().counter, 101);
    const double judged = r->time();

    int grownSteps = 0;
    float last = c.startScale;
    for (const Sample& s : samples) {
        SCOPED_TRACE("counter " + std::to_string(s.counter));
        // Before the first step the counter is 0 and the formula would ask for a weight of -2. At
        // the end it would give 99, although the weights go up in twos from 0, so both ends are
        // left out.
        if (s.counter >= 2 && s.counter != 101) {
            EXPECT_EQ(s.weight, float(s.counter - 2)) << "the weight is written before the step adds 2";
            EXPECT_EQ(s.weight1, s.weight);
        }
        EXPECT_EQ(s.sprays, s.counter >= 50 ? 1u : 0u);
        if (s.counter <= 60) {
            EXPECT_FALSE(s.liquidShown);
            EXPECT_EQ(s.column, c.startScale);
        }
        // A frame may contain no physics step or more than one, so growth is counted in units of
        // 0.02 instead of in frames. Rounding absorbs the float error: a rise from 0.05 to 0.09
        // counts as 2 steps.
        if (s.column > last) grownSteps += int(std::lround((s.column - last) / 0.02f));
        last = s.column;
    }
    if (c.grows) {
        EXPECT_TRUE(samples.back().liquidShown);
        EXPECT_EQ(grownSteps, 15) << "from 0.01 in steps of 0.02 until it is no longer below 0.3";
        // Fourteen steps bring the column from 0.01 to 0.29, still below 0.3, so a fifteenth is
        // added and it ends at 0.31. The climb from 60 to 100 lasts about 20 steps, which leaves
        // room for all 15.
        EXPECT_NEAR(samples.back().column, 0.31f, 1e-4f);
        // The sound has to be looked for across the samples, since it is already stopped in the
        // last one.
        bool sounded = false;
        for (const Sample& s : samples) sounded = sounded || s.sound;
        EXPECT_TRUE(sounded);
    } else {
        EXPECT_FALSE(samples.back().liquidShown);
        EXPECT_EQ(samples.back().column, c.startScale);
        for (const Sample& s : samples) EXPECT_FALSE(s.sound);
    }
    EXPECT_FALSE(h->claySfx->isPlaying()) << "stopped at the end of the squeeze";
    // The script clicks either colour, so the result may be a win or a loss; the sum only shows
    // that one verdict was given.
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);

    // From the next step on both meshes are held at 101.
    r->seconds(0.1);
    EXPECT_EQ(h->Blend->blendWeight, 101.0f);
    EXPECT_EQ(h->Blend1->blendWeight, 101.0f);
    ASSERT_TRUE(r->untilScene("5", 4.0));
    EXPECT_NEAR(r->time() - judged, 3.0, kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(Column, Squeeze,
                         ::testing::Values(ColumnCase{"Empty", 0.01f, true}, ColumnCase{"AlreadyFull", 0.3f, false},
                                           ColumnCase{"Overfull", 0.45f, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Sponge, TheSqueezeRunsOnePhysicsStepAtATime) {
    ColourRun r({3, 4}, {{"Scene", 4}}, kPickThenPress);
    ASSERT_TRUE(r->untilScene("4", 10.0));
    SpongeSceneHandler* h = nullptr;
    // The handler is fetched inside the condition, so the wait covers both its appearance and the
    // press, and h is set when the wait succeeds.
    ASSERT_TRUE(r->until([&] { return (h = r.handler<SpongeSceneHandler>()) && h->isPressed; }, 5.0));
    const double pressed = r->time();
    ASSERT_TRUE(r->until([&] { return h->blendCounter == 101; }, 3.0));
    // Fifty steps of 0.02 s, give or take the frame the press and the verdict fall in.
    EXPECT_NEAR(r->time() - pressed, 50 * engine::Runtime::kFixedStep, 2 * kFrame);
}

class SpongeVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(SpongeVariant, LogsAndPlaysTheStoredVariantAndStoresTheNextOfSix) {
    const VariantCase c = GetParam();
    ColourRun r({3, 4}, {{"Scene", 4}, {"SpongeColor", c.stored}}, kPickThenPress);
    ASSERT_TRUE(r->untilScene("4", 10.0));
    r->frame();
    SpongeSceneHandler* h = r.handler<SpongeSceneHandler>();
    ASSERT_TRUE(h);
    // Asserted first because the played number indexes both lists below.
    ASSERT_EQ(h->mat.size(), kColours.size());
    EXPECT_EQ(h->mainMat, c.played);
    EXPECT_EQ(h->correctName, kColours[size_t(c.played)]);
    EXPECT_EQ(h->water, h->mat[size_t(c.played)].mat);
    EXPECT_EQ(h->waterObject->child(0)->get<engine::MeshRenderer>()->materials[0], h->water);
    ASSERT_TRUE(h->waterParticles->hasStartColor);
    // The spray takes only the red, green and blue of the liquid's material; its alpha is 1
    // whatever the material's own alpha is.
    EXPECT_EQ(h->waterParticles->startColor, glm::vec4(glm::vec3(h->water->color), 1.0f));
    ASSERT_TRUE(r->untilScene("5", 10.0));
    EXPECT_EQ(r.stored("SpongeColor"), c.after);
    Trace trace = r->finish();
    // The variant is logged as a bare number as the level starts, when it stores "Scene".
    Trace started;
    // "Scene" is also written with other numbers during a run, so only the entries with the value
    // 4 count as this level's start.
    for (const auto& e : eventsOf(trace, "set", "key", "Scene"))
        if (e["value"] == 4) started.push_back(e);
    ASSERT_EQ(started.size(), 1u);
    const auto logged = eventsOf(trace, "log", "text", std::to_string(c.played));
    ASSERT_EQ(logged.size(), 1u);
    // Comparing frame numbers ties the log line to the level's start more tightly than comparing
    // times with a tolerance would.
    EXPECT_EQ(logged[0]["frame"], started[0]["frame"]);
}

// The last colour, 5, wraps the stored number to 0. A stored 6 is one past the end and plays 0, so
// it stores 1.
INSTANTIATE_TEST_SUITE_P(Cycle, SpongeVariant,
                         ::testing::Values(VariantCase{0, 0, 1}, VariantCase{4, 4, 5}, VariantCase{5, 5, 0},
                                           VariantCase{6, 0, 1}),
                         storedName);
