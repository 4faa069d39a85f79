/*
 * Checks the easing curves by sampling applyEase over 0 to 1. Some tests hold for the whole enum,
 * such as exact ends and small steps between samples; others compare single values or the relation
 * between the In, Out and InOut forms. The loops turn an index into an Ease, so they depend on the
 * enum's order: values from 0 to kEaseCount - 1, with families stored in threes.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Ease easeAt(int index) { return static_cast<Ease>(index); }

// Compared exactly, since a tolerance could hide a near miss: the plain exponential 1 - 2^(-10t)
// reaches just 0.99902 at t = 1. Input outside the range is clamped, so -0.5 gives 0 and 1.5 gives
// 1.
TEST(Ease, EveryEaseIsExactAtBothEnds) {
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(easeName(easeAt(i)));
        EXPECT_EQ(applyEase(easeAt(i), 0.0f), 0.0f);
        EXPECT_EQ(applyEase(easeAt(i), 1.0f), 1.0f);
        EXPECT_EQ(applyEase(easeAt(i), -0.5f), 0.0f);
        EXPECT_EQ(applyEase(easeAt(i), 1.5f), 1.0f);
    }
}

// Catches a wrong constant in one piece of a piecewise curve: no ease jumps between
// neighbouring samples, and each starts and ends continuously.
TEST(Ease, EveryEaseIsContinuous) {
    // The steepest step is at the start of OutCirc: sqrt(1 - 0.9999^2) is about 0.0141, below the
    // 0.02 limit. With 1000 steps it would be about 0.045 and a correct curve would fail.
    constexpr int kSteps = 10000;  // fine enough for the steep ends of the circ curves
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(easeName(easeAt(i)));
        float previous = 0.0f;
        for (int s = 1; s <= kSteps; ++s) {
            float value = applyEase(easeAt(i), static_cast<float>(s) / kSteps);
            EXPECT_LT(std::fabs(value - previous), 0.02f) << "at t = " << float(s) / kSteps;
            previous = value;
        }
    }
}

// Every curve but back, elastic and bounce only ever moves forward and never leaves [0, 1];
// bounce stays inside [0, 1] too.
TEST(Ease, MonotoneEasesStayInsideZeroToOne) {
    // These ranges rely on back and elastic being neighbours in the enum, and on the bounce family
    // being in one piece.
    auto overshoots = [](Ease e) { return (e >= Ease::InBack && e <= Ease::InOutElastic); };
    auto bounces = [](Ease e) { return e >= Ease::InBounce && e <= Ease::InOutBounce; };
    int monotone = 0;
    for (int i = 0; i < kEaseCount; ++i) {
        Ease ease = easeAt(i);
        if (overshoots(ease)) continue;
        SCOPED_TRACE(easeName(ease));
        // Counted so that a reordered enum, which would make the ranges above skip the wrong
        // curves, is noticed at the end.
        monotone += bounces(ease) ? 0 : 1;
        float previous = 0.0f;
        for (int s = 1; s <= 1000; ++s) {
            float t = static_cast<float>(s) / 1000.0f;
            float value = applyEase(ease, t);
            EXPECT_GE(value, 0.0f) << "at t = " << t;
            EXPECT_LE(value, 1.0f) << "at t = " << t;
            if (!bounces(ease)) { EXPECT_GE(value, previous) << "at t = " << t; }
            previous = value;
        }
    }
    EXPECT_EQ(monotone, 23);  // linear, smoothstep and seven families of three
}

TEST(Ease, KnownMidValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the formulas. SmoothStep at 0.25 is 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625, and InBack at 0.5 is 2.70158 * 0.125 - 1.70158 * 0.25 = -0.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InQuint, 0.5f, 0.03125f},     {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.5f, 0.5f},     {Ease::SmoothStep, 0.25f, 0.15625f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const Case& c : cases) { EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-5f) << easeName(c.ease) << " " << c.t; }
}

// Out is In played backwards, and InOut is symmetric about the middle.
TEST(Ease, FamiliesMirrorTheirInCurve) {
    const int first = static_cast<int>(Ease::InSine), end = static_cast<int>(Ease::SmoothStep);
    // Steps from one In curve to the next; the Out and InOut forms have to follow it directly.
    // Linear and SmoothStep lie outside this range.
    for (int in = first; in < end; in += 3) {
        Ease easeIn = easeAt(in), easeOut = easeAt(in + 1), easeInOut = easeAt(in + 2);
        SCOPED_TRACE(easeName(easeIn));
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            // For quad at t = 0.5 this reads 0.75 = 1 - 0.25. The tolerance absorbs the rounding
            // in 1 - t and in the repeated addition of 0.1f.
            EXPECT_NEAR(applyEase(easeOut, t), 1.0f - applyEase(easeIn, 1.0f - t), 1e-4f);
            EXPECT_NEAR(applyEase(easeInOut, t), 1.0f - applyEase(easeInOut, 1.0f - t), 1e-4f);
        }
    }
}

TEST(Ease, BackAndElasticOvershoot) {
    float highest = 0.0f, lowest = 0.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        highest = std::max(highest, applyEase(Ease::OutBack, t));
        lowest = std::min(lowest, applyEase(Ease::InBack, t));
    }
    EXPECT_NEAR(highest, 1.1f, 0.005f);  // overshoot 1.70158 peaks about 10 % past the end
    // InBack is OutBack mirrored, so it dips below 0 by as much as the other rises above 1.
    EXPECT_NEAR(lowest, -0.1f, 0.005f);
    // The usual formula gives 1 + 2^-1 * sin(30°) = 1.25 here, so the curve is past its target
    // early on.
    EXPECT_GT(applyEase(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Ease, NamesRoundTrip) {
    // This also proves that the names are distinct: if two eases shared one, the lookup would
    // return the wrong value for one of them.
    for (int i = 0; i < kEaseCount; ++i) EXPECT_EQ(findEase(easeName(easeAt(i))), easeAt(i));
    EXPECT_EQ(findEase("OutQuad"), Ease::OutQuad);
    // The lookup is case-sensitive, and an unknown name gives an empty optional, not a default
    // ease.
    EXPECT_FALSE(findEase("outquad").has_value());
    EXPECT_FALSE(findEase("").has_value());
}

}  // namespace
}  // namespace engine
