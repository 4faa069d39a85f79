// Rotations, punches and jumps.
#include "TweenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using test::Thing;

// Angles past half a turn are fine, but yaw(360) comes out as minus the identity quaternion, the
// same orientation with the opposite sign, so compare results with degreesBetween and not by
// component.
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Angle in degrees between two orientations, whichever sign the quaternions carry.
float degreesBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same orientation, so the sign of the dot product is dropped. The cap at 1
    // matters because rounding can push the product of equal quaternions just above it, and acos
    // would return NaN.
    float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product is the cosine of half the angle: 90 degrees apart gives 0.7071, acos 45
    // degrees, doubled 90.
    return glm::degrees(2.0f * std::acos(d));
}

// Runs a linear rotation about y frame by frame and sums the signed turn between frames.
float turnAboutY(TweenEngine& tweens, Thing& thing, float seconds) {
    float total = 0.0f;
    glm::quat previous = thing.rotation;
    // Rounds to the nearest frame count and adds one, so rounding in the summed frame times cannot
    // leave the tween unfinished. One second gives 61 frames; the spare one adds no turn once the
    // tween is over.
    int frames = static_cast<int>(seconds / test::kFrame + 0.5f) + 1;
    for (int i = 0; i < frames; ++i) {
        tweens.update(test::kFrame);
        // The turn that takes the previous orientation to the current one, in world axes: step *
        // previous == current.
        glm::quat step = thing.rotation * glm::inverse(previous);
        EXPECT_LT(std::fabs(step.x) + std::fabs(step.z), 1e-4f) << "left the y axis";
        float degrees = glm::degrees(2.0f * std::atan2(step.y, step.w));
        // A step may arrive with its quaternion negated: 12 degrees then reads as -348, and the
        // remainder brings it back to 12. This works only while a frame turns less than 180
        // degrees, so keep new cases slow enough; 720 degrees in one second is 12 per frame.
        total += std::remainder(degrees, 360.0f);
        previous = thing.rotation;
    }
    return total;
}

TEST(Rotate, ShortestTakesTheShortWayRound) {
    struct Case {
        float from, to, turn;
    };
    // 170 to -170 crosses 180 and turns +20. From -10 to 250 the numbers differ by 260, so the
    // short way is -100. 720 is the starting orientation again, so nothing may turn.
    const Case cases[] = {{170.0f, -170.0f, 20.0f}, {-10.0f, 250.0f, -100.0f}, {0.0f, 720.0f, 0.0f}, {30.0f, 90.0f, 60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        TweenEngine tweens;
        Thing thing;
        thing.rotation = yaw(c.from);
        tweens.rotate(test::rotationOf(thing), glm::vec3(0.0f, c.to, 0.0f), 1.0f).ease(Ease::Linear);
        EXPECT_NEAR(turnAboutY(tweens, thing, 1.0f), c.turn, 0.01f);
        EXPECT_LT(degreesBetween(thing.rotation, yaw(c.to)), 0.01f);
    }
}

// Beyond360 turns by what the numbers say, from the start's own angles.
TEST(Rotate, Beyond360GoesTheLongWayWhenTheTargetSaysSo) {
    struct Case {
        float from, to, turn;
    };
    // The turn is simply to - from, as in 360 - 170 = 190, where the shortest way would be -170.
    // For whole turns the final orientation equals the start, so only the summed turn can tell the
    // modes apart.
    const Case cases[] = {{0.0f, 720.0f, 720.0f},
                          {0.0f, -360.0f, -360.0f},
                          {45.0f, 405.0f, 360.0f},
                          {170.0f, 360.0f, 190.0f},
                          {0.0f, 90.0f, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        TweenEngine tweens;
        Thing thing;
        thing.rotation = yaw(c.from);
        tweens.rotate(test::rotationOf(thing), glm::vec3(0.0f, c.to, 0.0f), 1.0f, RotateMode::Beyond360).ease(Ease::Linear);
        EXPECT_NEAR(turnAboutY(tweens, thing, 1.0f), c.turn, 0.05f);
        EXPECT_LT(degreesBetween(thing.rotation, yaw(c.to)), 0.01f);
    }
}

// A knife spin: a full turn per loop, five loops with restart, five turns in all.
TEST(Rotate, Beyond360LoopsSpinAgainAndAgain) {
    TweenEngine tweens;
    Thing thing;
    tweens.rotate(test::rotationOf(thing), glm::vec3(0.0f, 360.0f, 0.0f), 0.5f, RotateMode::Beyond360)
        .ease(Ease::Linear)
        .loops(5, LoopType::Restart);
    // Restarting jumps from 360 back to 0, which is the same orientation, so the sum sees no step
    // back: 5 * 360 = 1800.
    EXPECT_NEAR(turnAboutY(tweens, thing, 2.5f), 1800.0f, 0.5f);
    EXPECT_EQ(tweens.count(), 0);
}

// Incremental turns by the given angles about the start's own axes.
TEST(Rotate, IncrementalAddsToTheStart) {
    struct Case {
        glm::vec3 start, by;
        int loops;
    };
    const Case cases[] = {
        {{0.0f, 30.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, 1},
        {{40.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, 1},   // about the tilted local y
        {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 200.0f}, 1},  // more than half a turn
        {{0.0f, 30.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, 3},   // Incremental loops: three times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by " << c.by.x << " " << c.by.y << " " << c.by.z << " x " << c.loops);
        TweenEngine tweens;
        Thing thing;
        glm::quat start(glm::radians(c.start));
        thing.rotation = start;
        tweens.rotate(test::rotationOf(thing), c.by, 1.0f, RotateMode::Incremental)
            .ease(Ease::Linear)
            .loops(c.loops, LoopType::Incremental);
        test::runSeconds(tweens, 0.5f);
        // Multiplying on the right turns about the start's own axes; on the left it would turn
        // about the world's, which differs for the start tilted by 40. Halving the Euler angles is
        // exact here because each turn uses a single axis: 200 about z must be at 100, not at -80
        // on the short way round.
        glm::quat half = start * glm::quat(glm::radians(c.by * 0.5f));
        EXPECT_LT(degreesBetween(thing.rotation, half), 0.01f);
        // Half a second has already run, so this goes past the end by that much and the final
        // orientation is certain to be reached.
        test::runSeconds(tweens, static_cast<float>(c.loops));
        glm::quat end = start;
        // Each loop continues from where the last one ended: a start of 30 with three loops of 90
        // ends at 300.
        for (int i = 0; i < c.loops; ++i) end = end * glm::quat(glm::radians(c.by));
        EXPECT_LT(degreesBetween(thing.rotation, end), 0.01f);
    }
}

// Rotations take overshooting eases: out-back swings past the target before settling on it.
TEST(Rotate, BackEaseOvershootsTheTurn) {
    TweenEngine tweens;
    Thing thing;
    tweens.rotate(test::rotationOf(thing), glm::vec3(0.0f, 90.0f, 0.0f), 1.0f).ease(Ease::OutBack);
    float furthest = 0.0f;
    for (int i = 0; i < 61; ++i) {
        tweens.update(test::kFrame);
        furthest = std::max(furthest, degreesBetween(thing.rotation, glm::quat(1, 0, 0, 0)));
    }
    // The target is 90 degrees from the start, so a rotation that clamps its progress to 1 could
    // never show more than that.
    EXPECT_GT(furthest, 95.0f);
    EXPECT_LT(degreesBetween(thing.rotation, yaw(90.0f)), 0.01f);
}

// ---- Punch ------------------------------------------------------------------------------------

TEST(Punch, SwingsAwayAndReturnsExactlyToTheStart) {
    struct Case {
        int vibrato;
        float elasticity;
    };
    // Zero elasticity appears with one swing and with several, since it must forbid swinging
    // backwards whatever the vibrato.
    const Case cases[] = {{10, 1.0f}, {3, 0.5f}, {1, 0.0f}, {6, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << ", elasticity " << c.elasticity);
        TweenEngine tweens;
        Thing thing;
        const glm::vec3 start(1.0f, 2.0f, 3.0f), amount(0.0f, 0.0f, 2.0f);
        thing.position = start;
        int completions = 0;
        tweens.punch(test::positionOf(thing), amount, 1.0f, c.vibrato, c.elasticity).ease(Ease::Linear).onComplete([&] {
            ++completions;
        });
        // Both extremes begin at zero, so a punch that never goes behind the start leaves backward
        // at exactly 0.
        float forward = 0.0f, backward = 0.0f;
        for (int i = 0; i < 61; ++i) {
            tweens.update(test::kFrame);
            glm::vec3 offset = thing.position - start;
            EXPECT_NEAR(offset.x, 0.0f, 1e-6f);  // only along the punch
            EXPECT_NEAR(offset.y, 0.0f, 1e-6f);
            forward = std::max(forward, offset.z);
            backward = std::min(backward, offset.z);
        }
        // Compared exactly: a remainder left by each punch would make an object drift when punched
        // repeatedly.
        EXPECT_EQ(thing.position, start);
        EXPECT_EQ(completions, 1);
        EXPECT_GT(forward, 1.0f);  // the first swing goes most of the way
        EXPECT_LE(forward, 2.0f);
        if (c.elasticity == 0.0f) {
            EXPECT_EQ(backward, 0.0f);
        } else if (c.vibrato > 1) {
            // The required swing back grows with elasticity: at least 0.2 for elasticity 1 and 0.1
            // for 0.5.
            EXPECT_LT(backward, -0.2f * c.elasticity);
        }
    }
}

// ---- Jump -------------------------------------------------------------------------------------

TEST(Jump, HopsAndLandsExactlyOnTheTarget) {
    struct Case {
        float power;
        int hops;
    };
    const Case cases[] = {{2.0f, 1}, {1.0f, 3}, {0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << ", hops " << c.hops);
        TweenEngine tweens;
        Thing thing;
        // Start and end differ in height, so the hop has to be measured from the line between them
        // and not from the start.
        const glm::vec3 start(0.0f, 1.0f, 0.0f), end(4.0f, 3.0f, -2.0f);
        thing.position = start;
        int completions = 0;
        tweens.jump(test::positionOf(thing), end, c.power, c.hops, 1.0f).ease(Ease::Linear).onComplete([&] { ++completions; });
        // With 60 frames per hop, both the landings and the middle of each hop, frame 30, fall on
        // a frame, so the peak is sampled and can be compared with the power.
        const int frames = 60 * c.hops;  // a whole number of frames per hop
        float highest = 0.0f;
        for (int i = 1; i <= frames; ++i) {
            tweens.update(1.0f / static_cast<float>(frames));
            float t = static_cast<float>(i) / static_cast<float>(frames);
            glm::vec3 line = glm::mix(start, end, t);
            EXPECT_NEAR(thing.position.x, line.x, 1e-4f);
            EXPECT_NEAR(thing.position.z, line.z, 1e-4f);
            float above = thing.position.y - line.y;
            EXPECT_GE(above, -1e-4f);
            highest = std::max(highest, above);
            // Three hops are checked at frames 60 and 120. The last landing is left to the exact
            // comparison below.
            if (i % 60 == 0 && i < frames) { EXPECT_NEAR(above, 0.0f, 1e-3f) << "lands between hops"; }
        }
        EXPECT_NEAR(highest, c.power, 1e-3f);
        EXPECT_EQ(thing.position, end);
        EXPECT_EQ(completions, 1);
    }
}

}  // namespace
}  // namespace engine
