// Physics through the running game: bodies made from scene data, contact events handed to the
// behaviours after each fixed step, kinematic bodies moved by tweens, and forces.
#include "tests/platform/runtime/RuntimeTestSupport.h"

#include <cmath>

using namespace enginetest;

namespace {
constexpr float kGravity = 9.81f;
}

TEST(RuntimePhysics, ABallDroppedOnTheFloorHitsItOnceAndComesToRest) {
    TestRun run("drop");
    ASSERT_TRUE(run.ok());
    run.seconds(3.0);

    Entity& ball = run.entity("Ball");
    const ContactLog& log = run.behaviour<ContactLog>("Ball");
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, "collision-enter");
    EXPECT_EQ(log.events[0].other, "Floor");
    // From 3 m to touching at 1 m (floor top 0.5, radius 0.5): a 2 m fall.
    EXPECT_NEAR(log.events[0].time, std::sqrt(2.0 * 2.0 / kGravity), 0.06);

    EXPECT_NEAR(ball.worldPosition().y, 1.0f, 0.02f);
    EXPECT_LT(glm::length(ball.get<RigidBody>()->velocity), 0.01f);
    glm::vec3 rest = ball.worldPosition();
    run.seconds(1.0);
    EXPECT_LT(glm::length(ball.worldPosition() - rest), 1e-3f) << "it stays put";
    EXPECT_EQ(log.events.size(), 1u) << "resting contact is no new collision";
}

TEST(RuntimePhysics, AKinematicBodyMadeDynamicStartsAtRestAndFalls) {
    TestRun run("drop");
    ASSERT_TRUE(run.ok());
    Entity& crate = run.entity("Crate");
    RigidBody& body = *crate.get<RigidBody>();
    run.seconds(1.0);
    EXPECT_EQ(crate.worldPosition(), glm::vec3(3, 2, 0)) << "kinematic: gravity does not move it";
    EXPECT_EQ(body.velocity, glm::vec3(0.0f));

    body.isKinematic = false;
    run.frames(2);  // the next physics step picks up the change
    EXPECT_LE(body.velocity.y, 0.0f);
    EXPECT_GT(body.velocity.y, -2.0f * 0.02f * kGravity) << "it starts from rest";

    run.seconds(0.3);
    EXPECT_LT(body.velocity.y, -2.0f);
    EXPECT_LT(crate.worldPosition().y, 1.7f);

    run.seconds(2.0);
    EXPECT_NEAR(crate.worldPosition().y, 1.0f, 0.02f) << "on the floor";
    const ContactLog& log = run.behaviour<ContactLog>("Crate");
    EXPECT_EQ(log.count("collision-enter"), 1);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events[0].other, "Floor");
}

TEST(RuntimePhysics, ATweenedKinematicStrawEntersATriggerOnceStaysWhileInsideThenLeaves) {
    TestRun run("straw");
    ASSERT_TRUE(run.ok());
    run.seconds(2.5);

    const Slide& slide = run.behaviour<Slide>("Straw");
    ASSERT_GE(slide.startedAt, 0.0);
    EXPECT_NEAR(run.entity("Straw").worldPosition().x, 3.0f, 1e-4f) << "the tween has finished";

    // The straw (0.2 wide) moves at 3 m/s from x = -3 through the cup (1 wide): they overlap
    // from 0.8 s to 1.2 s after the tween starts.
    const double enterAt = slide.startedAt + 0.8, exitAt = slide.startedAt + 1.2;
    const double slack = 0.05;  // a frame of tween lag and a physics step
    for (const char* who : {"Cup", "Straw"}) {
        SCOPED_TRACE(who);
        const ContactLog& log = run.behaviour<ContactLog>(who);
        ASSERT_EQ(log.count("trigger-enter"), 1);
        ASSERT_EQ(log.count("trigger-exit"), 1);
        EXPECT_EQ(log.count("collision-enter"), 0) << "a trigger never collides";
        EXPECT_EQ(log.events.front().kind, "trigger-enter");
        EXPECT_EQ(log.events.back().kind, "trigger-exit");
        EXPECT_EQ(log.events.front().other, std::string(who) == "Cup" ? "Straw" : "Cup");
        EXPECT_NEAR(log.events.front().time, enterAt, slack);
        EXPECT_NEAR(log.events.back().time, exitAt, slack);
        // A stay for every step in between (0.4 s is 20 steps), and none outside.
        EXPECT_GE(log.count("trigger-stay"), 17);
        EXPECT_LE(log.count("trigger-stay"), 22);
        for (const auto& e : log.events)
            if (e.kind == "trigger-stay") {
                EXPECT_GE(e.time, log.events.front().time);
                EXPECT_LE(e.time, log.events.back().time);
            }
    }
}

TEST(RuntimePhysics, ForcesMoveBodiesAsTheirModeAndMassSay) {
    TestRun run("force");
    ASSERT_TRUE(run.ok());
    run.seconds(1.0);
    const int steps = run.behaviour<Push>("Force").steps;
    ASSERT_GT(steps, 40);
    const float t = steps * Runtime::kFixedStep;

    // Each body: the velocity it must have after `t`, and where it started. Continuous pushes
    // integrate step by step, so the distance may run ahead of the exact curve by up to a * t * dt.
    struct Case {
        const char* body;
        glm::vec3 start;
        glm::vec3 acceleration;  // for continuous pushes
        glm::vec3 kick;          // velocity given at once by a single push
    } cases[] = {
        {"Force", {0, 0, 0}, glm::vec3(4, 0, 0) / 2.0f, {0, 0, 0}},    // a = F / m
        {"Acceleration", {0, 2, 0}, {0, 0, 3}, {0, 0, 0}},             // whatever the mass
        {"Impulse", {0, 4, 0}, {0, 0, 0}, glm::vec3(3, 0, 0) / 2.0f},  // dv = J / m
        {"VelocityChange", {0, 6, 0}, {0, 0, 0}, {0, 0, -1.5f}},       // whatever the mass
        {"Falling", {0, 20, 0}, {0, -kGravity, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Entity& e = run.entity(c.body);
        glm::vec3 v = e.get<RigidBody>()->velocity;
        glm::vec3 expectedV = c.acceleration * t + c.kick;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], expectedV[i], 1e-3f + 1e-3f * std::abs(expectedV[i])) << "axis " << i;
        glm::vec3 moved = e.worldPosition() - c.start;
        glm::vec3 exact = 0.5f * c.acceleration * t * t + c.kick * t;
        glm::vec3 lead = glm::abs(c.acceleration) * t * Runtime::kFixedStep + glm::abs(c.kick) * Runtime::kFixedStep;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], exact[i], lead[i] + 1e-3f) << "axis " << i;
    }
}
