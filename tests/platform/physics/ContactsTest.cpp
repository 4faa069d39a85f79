// Contact events: collision enter on landing, trigger enter / stay / exit, and their order.

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;
using engine::BodyDesc;
using engine::BodyId;
using engine::ContactKind;
using engine::MotionKind;
using engine::PhysicsWorld;
using engine::Pose;
using engine::ShapeKind;

namespace {

struct DropCase {
    const char* name;
    ShapeKind kind;
    float restHeight;  // of the body origin once it lies still on the floor
};

// The test below runs once for each shape in the list given to INSTANTIATE_TEST_SUITE_P.
class DropTest : public ::testing::TestWithParam<DropCase> {};

// Each shape dropped from 2 m lands once, with the floor as `a` (smaller user id), and settles.
TEST_P(DropTest, LandsOnceAndComesToRest) {
    const DropCase& drop = GetParam();
    PhysicsWorld world;
    world.create(floorDesc(1));
    BodyDesc desc = ballDesc(2, {0.0f, 2.0f, 0.0f});
    desc.shape.kind = drop.kind;
    desc.shape.size = {1.0f, 1.0f, 1.0f};
    desc.shape.height = 1.5f;
    BodyId body = world.create(desc);

    int landings = 0;
    // The loop goes on long after the landing. A body at rest on the floor must stay silent, as
    // any event but a CollisionEnter stops the test and a second one breaks the count.
    for (int i = 0; i < 150; ++i) {
        world.step(kStep);
        for (const engine::ContactEvent& event : world.events()) {
            ASSERT_EQ(event.kind, ContactKind::CollisionEnter) << "step " << i;
            EXPECT_EQ(event.userA, 1u);
            EXPECT_EQ(event.userB, 2u);
            EXPECT_NEAR(event.point.y, 0.0f, 0.05f);
            // The floor is a, having the smaller id, so the normal from the body to the floor
            // points down.
            EXPECT_NEAR(event.normal.y, -1.0f, 1e-3f) << "normal points from b (the body) to a";
            ++landings;
        }
    }
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(world.getPose(body).position.y, drop.restHeight, 2e-3f);
    EXPECT_LT(glm::length(world.getVelocity(body)), 1e-3f);
}

// The rest height is half the full height: 1.0 / 2 = 0.5 for the sphere and the box, 1.5 / 2 =
// 0.75 for the other two. The capsule's height thus includes its round ends. The function at the
// end names the runs after the shapes.
INSTANTIATE_TEST_SUITE_P(Shapes, DropTest,
                         ::testing::Values(DropCase{"Sphere", ShapeKind::Sphere, 0.5f}, DropCase{"Box", ShapeKind::Box, 0.5f},
                                           DropCase{"Capsule", ShapeKind::Capsule, 0.75f},
                                           DropCase{"Cylinder", ShapeKind::Cylinder, 0.75f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Contacts, BallLandsAgainAfterABounce) {
    PhysicsWorld world;
    BodyDesc floor = floorDesc(1);
    floor.restitution = 0.8f;
    world.create(floor);
    BodyDesc ball = ballDesc(2, {0.0f, 2.0f, 0.0f});
    ball.restitution = 0.8f;
    world.create(ball);
    int landings = 0;
    for (int i = 0; i < 100; ++i) {
        world.step(kStep);
        landings += countEvents(world.events(), ContactKind::CollisionEnter);
    }
    // Contact has to end before a landing can count again, so two landings prove a real bounce.
    // How many follow depends on how the bounces die down, hence a lower bound.
    EXPECT_GE(landings, 2);
}

// A kinematic straw (a thin box) slides through a 2 m trigger cube, moved by setPose each step.
// Positions are chosen off the boundaries: it overlaps while |x| < 1.1, at 22 of the positions.
TEST(Contacts, KinematicStrawThroughTriggerEntersStaysAndExits) {
    PhysicsWorld world;
    BodyDesc cup = boxDesc(10, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    cup.trigger = true;
    world.create(cup);
    BodyId straw = world.create(boxDesc(20, {-3.05f, 0.0f, 0.0f}, {0.2f, 3.0f, 0.2f}, MotionKind::Kinematic));

    std::string seen;
    int overlapping = 0;
    for (int i = 1; i <= 60; ++i) {
        // Step 20 is at -1.05, the first overlap, and step 41 at 1.05 is the last, which makes 22.
        // The limit 1.1 is half the cube plus half the straw, 1.0 + 0.1.
        float x = -3.05f + 0.1f * float(i);
        world.setPose(straw, Pose{{x, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
        world.step(kStep);
        overlapping += std::abs(x) < 1.1f ? 1 : 0;
        std::string letters = eventLetters(world.events());
        // A dot for a quiet step keeps one character for each step, so the text can be read as a
        // timeline.
        seen += letters.empty() ? "." : letters;
        for (const engine::ContactEvent& event : world.events()) {
            EXPECT_EQ(event.userA, 10u);
            EXPECT_EQ(event.userB, 20u);
        }
    }
    ASSERT_EQ(overlapping, 22);
    // 19 quiet steps, the enter at step 20, stays for steps 21 to 41, the exit at step 42 and 18
    // quiet steps: 60 in all. The exit comes in the first step without overlap.
    std::string expected = std::string(19, '.') + "E" + std::string(21, 'S') + "X" + std::string(18, '.');
    EXPECT_EQ(seen, expected);
    // Contact with the trigger has not pushed the straw off the place it was set to: -3.05 + 6.0 =
    // 2.95.
    EXPECT_NEAR(world.getPose(straw).position.x, 2.95f, 1e-4f);
}

// A trigger has no collision response: a ball falls through it and reports enter and exit.
TEST(Contacts, DynamicBallFallsThroughTrigger) {
    PhysicsWorld world;
    BodyDesc sheet = boxDesc(5, {0.0f, 0.0f, 0.0f}, {4.0f, 0.2f, 4.0f});
    sheet.trigger = true;
    world.create(sheet);
    BodyId ball = world.create(ballDesc(6, {0.0f, 1.0f, 0.0f}, 0.25f));
    std::string seen;
    for (int i = 0; i < 50; ++i) {
        world.step(kStep);
        // Quiet steps add nothing here, so what remains is the bare order of the events.
        seen += eventLetters(world.events());
    }
    EXPECT_LT(world.getPose(ball).position.y, -1.0f);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 'E');
    EXPECT_EQ(seen.back(), 'X');
    // The first letter after the enter that is not a stay must be the last one. That allows one
    // enter and one exit, with nothing but stays between them.
    EXPECT_EQ(seen.find_first_not_of('S', 1), seen.size() - 1);
}

// What goes away inside a trigger, destroyed or disabled, reports its exit after the next step.
TEST(Contacts, BodyLeavingTheWorldInsideTriggerExits) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        PhysicsWorld world;
        BodyDesc zone = boxDesc(1, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
        zone.trigger = true;
        world.create(zone);
        BodyId stone = world.create(boxDesc(2, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, MotionKind::Kinematic));
        world.step(kStep);
        EXPECT_EQ(eventLetters(world.events()), "E");
        world.step(kStep);
        EXPECT_EQ(eventLetters(world.events()), "S");
        if (destroy) {
            world.destroy(stone);
            EXPECT_FALSE(world.isValid(stone));
        } else {
            world.setEnabled(stone, false);
        }
        world.step(kStep);
        ASSERT_EQ(eventLetters(world.events()), "X");
        // The event still carries the user id when the body is destroyed and its handle is no
        // longer valid, so a receiver should go by the id.
        EXPECT_EQ(world.events()[0].userB, 2u);
        // The exit is reported once and not repeated.
        world.step(kStep);
        EXPECT_EQ(eventLetters(world.events()), "");
        if (!destroy) {
            // The stone never moved, but being enabled again counts as a new arrival: an enter,
            // not a stay.
            world.setEnabled(stone, true);
            world.step(kStep);
            EXPECT_EQ(eventLetters(world.events()), "E");
        }
    }
}

TEST(Contacts, DisabledFloorLetsTheBallThroughSilently) {
    PhysicsWorld world;
    BodyId floor = world.create(floorDesc(1));
    // The floor is disabled before the first step, so no contact with it has begun and no exit is
    // due either.
    world.setEnabled(floor, false);
    BodyId ball = world.create(ballDesc(2, {0.0f, 1.0f, 0.0f}));
    for (int i = 0; i < 50; ++i) {
        world.step(kStep);
        EXPECT_TRUE(world.events().empty()) << "step " << i;
    }
    EXPECT_LT(world.getPose(ball).position.y, -1.0f);
}

// Turning the trigger flag off makes the same collider solid.
TEST(Contacts, TriggerMadeSolidCatchesTheBall) {
    PhysicsWorld world;
    BodyDesc floor = floorDesc(1);
    floor.trigger = true;
    BodyId floorId = world.create(floor);
    // The flag changes before any step, so no trigger contact exists yet that would have to end.
    world.setTrigger(floorId, false);
    BodyId ball = world.create(ballDesc(2, {0.0f, 1.0f, 0.0f}));
    std::string seen;
    for (int i = 0; i < 100; ++i) {
        world.step(kStep);
        seen += eventLetters(world.events());
    }
    // One collision enter and no trigger letters: the floor acts as solid from the first touch.
    EXPECT_EQ(seen, "C");
    EXPECT_NEAR(world.getPose(ball).position.y, 0.5f, 2e-3f);
}

// Events come sorted by user ids whatever order the bodies were made in.
TEST(Contacts, EventsOfOneStepAreSortedByUserIds) {
    PhysicsWorld world;
    world.create(ballDesc(7, {2.0f, 0.6f, 0.0f}));
    world.create(ballDesc(3, {-2.0f, 0.6f, 0.0f}));
    world.create(floorDesc(5));
    world.create(ballDesc(9, {0.0f, 0.6f, 2.0f}));
    std::vector<engine::ContactEvent> landed;
    // Stops at the first step that reports anything. The three balls start at the same height, so
    // they are expected to land in the same step.
    for (int i = 0; i < 20 && landed.empty(); ++i) {
        world.step(kStep);
        landed = world.events();
    }
    // Two orders apply. Within a pair the smaller id is a, so the floor, 5, is b for ball 3 but a
    // for balls 7 and 9. The pairs are then sorted by a and next by b: (3,5), (5,7), (5,9).
    ASSERT_EQ(landed.size(), 3u);
    EXPECT_EQ(landed[0].userA, 3u);
    EXPECT_EQ(landed[0].userB, 5u);
    EXPECT_EQ(landed[1].userA, 5u);
    EXPECT_EQ(landed[1].userB, 7u);
    EXPECT_EQ(landed[2].userA, 5u);
    EXPECT_EQ(landed[2].userB, 9u);
    EXPECT_NEAR(landed[0].normal.y, 1.0f, 1e-3f) << "from b (the floor) towards a (ball 3)";
}

}  // namespace
