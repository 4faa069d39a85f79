// Motion of bodies: forces, velocities, drag, gravity, switching motion kinds, determinism.

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

using namespace physics_test;
using engine::BodyDesc;
using engine::BodyId;
using engine::ForceKind;
using engine::MotionKind;
using engine::PhysicsWorld;
using engine::Pose;

namespace {

BodyDesc floatingBox(float mass) {
    BodyDesc desc = boxDesc(1, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, MotionKind::Dynamic);
    desc.mass = mass;
    desc.useGravity = false;
    return desc;
}

struct PushCase {
    const char* name;
    ForceKind kind;
    bool everyStep;  // added before every step, or once before the first
    glm::vec3 amount;
    glm::vec3 velocity;  // expected after the steps, for a 2 kg body
};

class PushTest : public ::testing::TestWithParam<PushCase> {};

// Steps of dt with velocity integrated first, then position (semi-implicit Euler):
// a push giving dv per step moves the body dv*dt*(1 + 2 + ... + n).
TEST_P(PushTest, MovesTheBodyAsNewtonSays) {
    const PushCase& push = GetParam();
    PhysicsWorld world;
    BodyId body = world.create(floatingBox(2.0f));
    constexpr int kSteps = 50;
    for (int i = 0; i < kSteps; ++i) {
        if (push.everyStep || i == 0) world.addForce(body, push.amount, push.kind);
        world.step(kStep);
    }
    glm::vec3 velocity = world.getVelocity(body);
    glm::vec3 position = world.getPose(body).position;
    glm::vec3 expectedPosition =
        push.everyStep ? push.velocity * kStep * float(kSteps + 1) * 0.5f : push.velocity * kStep * float(kSteps);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(velocity[axis], push.velocity[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(position[axis], expectedPosition[axis], 1e-3f) << "axis " << axis;
    }
}

// 50 steps of 0.02 s make one second.
INSTANTIATE_TEST_SUITE_P(
    Modes, PushTest,
    ::testing::Values(PushCase{"Force", ForceKind::Force, true, {4.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -1.0f}},
                      PushCase{"Acceleration", ForceKind::Acceleration, true, {0.0f, 3.0f, 0.0f}, {0.0f, 3.0f, 0.0f}},
                      PushCase{"Impulse", ForceKind::Impulse, false, {6.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},
                      PushCase{"VelocityChange", ForceKind::VelocityChange, false, {0.0f, 0.0f, 1.5f}, {0.0f, 0.0f, 1.5f}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Motion, ForceLastsOneStepOnly) {
    PhysicsWorld world;
    BodyId body = world.create(floatingBox(1.0f));
    world.addForce(body, {10.0f, 0.0f, 0.0f});
    world.step(kStep);
    world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).x, 10.0f * kStep, 1e-5f);
}

TEST(Motion, FallsUnderGravityOnlyWhenAskedTo) {
    PhysicsWorld world;
    BodyId body = world.create(floatingBox(1.0f));
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_EQ(world.getPose(body).position.y, 0.0f);
    world.setUseGravity(body, true);
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).y, -9.81f * 10 * kStep, 1e-4f);
    world.setGravity({0.0f, 0.0f, 5.0f});
    world.setVelocity(body, glm::vec3(0.0f));
    world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).z, 5.0f * kStep, 1e-5f);
    EXPECT_EQ(world.getVelocity(body).y, 0.0f);
}

// Linear drag divides the velocity by (1 + drag * dt) each step.
TEST(Motion, LinearDragSlowsEachStep) {
    PhysicsWorld world;
    BodyDesc desc = floatingBox(1.0f);
    desc.linearDrag = 5.0f;
    BodyId body = world.create(desc);
    world.setVelocity(body, {10.0f, 0.0f, 0.0f});
    world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).x, 10.0f / 1.1f, 1e-3f);
    world.setDrag(body, 0.0f, 0.0f);
    world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).x, 10.0f / 1.1f, 1e-3f);
}

TEST(Motion, AngularVelocityTurnsTheBody) {
    PhysicsWorld world;
    BodyDesc desc = floatingBox(1.0f);
    desc.angularDrag = 0.0f;
    BodyId body = world.create(desc);
    world.setAngularVelocity(body, {0.0f, 1.0f, 0.0f});  // one radian a second about y
    for (int i = 0; i < 50; ++i) world.step(kStep);
    glm::quat rotation = world.getPose(body).rotation;
    EXPECT_NEAR(glm::angle(rotation), 1.0f, 1e-3f);
    EXPECT_NEAR(glm::axis(rotation).y, 1.0f, 1e-3f);
    EXPECT_NEAR(world.getAngularVelocity(body).y, 1.0f, 1e-4f);
}

TEST(Motion, KinematicBodyMadeDynamicFalls) {
    PhysicsWorld world;
    BodyDesc desc = ballDesc(1, {0.0f, 5.0f, 0.0f});
    desc.motion = MotionKind::Kinematic;
    BodyId body = world.create(desc);
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_EQ(world.getPose(body).position.y, 5.0f);
    world.addForce(body, {0.0f, 100.0f, 0.0f}, ForceKind::VelocityChange);  // ignored: not dynamic

    world.setMotion(body, MotionKind::Dynamic);
    EXPECT_EQ(world.getMotion(body), MotionKind::Dynamic);
    EXPECT_EQ(world.getVelocity(body), glm::vec3(0.0f));
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_NEAR(world.getVelocity(body).y, -9.81f * 10 * kStep, 1e-4f);
    EXPECT_NEAR(world.getPose(body).position.y, 5.0f - 9.81f * kStep * kStep * 55.0f, 1e-4f);

    world.setMotion(body, MotionKind::Kinematic);  // and back: held where it is
    float heldAt = world.getPose(body).position.y;
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_EQ(world.getPose(body).position.y, heldAt);
}

// A kinematic body moved by setPose pushes a dynamic one out of its way.
TEST(Motion, KinematicPusherMovesDynamicBox) {
    PhysicsWorld world;
    world.create(floorDesc(1));
    BodyId pusher = world.create(boxDesc(2, {-2.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, MotionKind::Kinematic));
    BodyId crate = world.create(boxDesc(3, {0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, MotionKind::Dynamic));
    for (int i = 1; i <= 50; ++i) {
        world.setPose(pusher, Pose{{-2.0f + 0.05f * float(i), 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
        world.step(kStep);
    }
    EXPECT_GT(world.getPose(crate).position.x, 1.4f);  // pusher's front face ends at x = 1
}

// A ball asleep on a static floor wakes and falls when the floor is moved away.
TEST(Motion, MovingStaticFloorAwayWakesWhatLayOnIt) {
    PhysicsWorld world;
    BodyId floor = world.create(floorDesc(1));
    BodyId ball = world.create(ballDesc(2, {0.0f, 0.5f, 0.0f}));
    for (int i = 0; i < 200; ++i) world.step(kStep);  // long enough for Bullet to put it to sleep
    world.setPose(floor, Pose{{0.0f, -0.5f, 20.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    for (int i = 0; i < 20; ++i) world.step(kStep);
    EXPECT_LT(world.getPose(ball).position.y, 0.0f);
}

// How a ball resting on a static floor is kept awake before each step, if at all.
// A body's pose and velocity as raw bits, so that runs compare to the last bit.
void appendBits(std::string& bits, const PhysicsWorld& world, BodyId id) {
    const Pose pose = world.getPose(id);
    const glm::vec3 velocity = world.getVelocity(id);
    bits.append(reinterpret_cast<const char*>(&pose), sizeof pose);
    bits.append(reinterpret_cast<const char*>(&velocity), sizeof velocity);
}

enum class Keep { Nothing, PlaceFloorWhereItStands, SetBallVelocityToItself };

std::string restingBallBits(Keep keep) {
    PhysicsWorld world;
    BodyId floor = world.create(floorDesc(1));
    BodyId ball = world.create(ballDesc(2, {0.1f, 0.52f, -0.2f}));
    const Pose floorPose = floorDesc(1).pose;
    std::string bits;
    for (int i = 0; i < 250; ++i) {  // past the two seconds after which Bullet lets a body sleep
        if (keep == Keep::PlaceFloorWhereItStands) world.setPose(floor, floorPose);
        if (keep == Keep::SetBallVelocityToItself) world.setVelocity(ball, world.getVelocity(ball));
        world.step(kStep);
        appendBits(bits, world, ball);
    }
    return bits;
}

// Placing a static body wakes what touches it, every time, also where it already stands: the
// ball on it plays exactly as one woken by hand before each step, and not as one left to sleep.
TEST(Motion, PlacingAStaticFloorInPlaceKeepsWhatLiesOnItAwake) {
    const std::string woken = restingBallBits(Keep::SetBallVelocityToItself);
    EXPECT_NE(restingBallBits(Keep::Nothing), woken) << "the ball should fall asleep when nothing wakes it";
    EXPECT_EQ(restingBallBits(Keep::PlaceFloorWhereItStands), woken);
}

// A static or kinematic floor placed again and again, in place or elsewhere (back where it stood
// before, or only turned): a ray straight down always meets its top where it was last placed.
TEST(Motion, PlacedFloorIsWhereItWasLastPlaced) {
    struct Placement {
        float y;
        float turn;  // about the vertical axis, radians: the top stays at the same height
    };
    const Placement placements[] = {{-0.5f, 0.0f}, {-0.5f, 0.0f}, {-2.0f, 0.0f}, {-2.0f, 0.0f}, {-0.5f, 0.0f},
                                    {-0.5f, 0.3f}, {-0.5f, 0.3f}, {-1.0f, 0.3f}, {-0.5f, 0.0f}};
    for (MotionKind motion : {MotionKind::Static, MotionKind::Kinematic}) {
        PhysicsWorld world;
        BodyDesc desc = floorDesc(1);
        desc.motion = motion;
        BodyId floor = world.create(desc);
        const char* kind = motion == MotionKind::Static ? "static" : "kinematic";
        for (size_t i = 0; i < std::size(placements); ++i) {
            const Placement& p = placements[i];
            world.setPose(floor, Pose{{0.0f, p.y, 0.0f}, glm::angleAxis(p.turn, glm::vec3(0.0f, 1.0f, 0.0f))});
            world.step(kStep);
            // Off the centre, so that a turn the floor did not take would show at the box's corner.
            std::optional<engine::RayHit> hit = world.raycast({4.9f, 10.0f, 4.9f}, {0.0f, -1.0f, 0.0f}, 50.0f);
            const bool corner = p.turn == 0.0f;  // turned, the corner under the ray has swung away
            ASSERT_EQ(hit.has_value(), corner) << kind << " placement " << i;
            if (hit) { EXPECT_NEAR(hit->point.y, p.y + 0.5f, 1e-4f) << kind << " placement " << i; }
        }
    }
}

// A kinematic paddle placed where it stands between its moves pushes a ball exactly as one placed
// only when it moves: placing in place changes nothing Bullet computes.
std::string pushedBallBits(bool placeInPlace) {
    PhysicsWorld world;
    world.create(floorDesc(1));
    BodyId paddle = world.create(boxDesc(2, {-1.0f, 0.5f, 0.0f}, {0.4f, 1.0f, 1.0f}, MotionKind::Kinematic));
    BodyId ball = world.create(ballDesc(3, {0.0f, 0.3f, 0.1f}, 0.3f));
    std::string bits;
    Pose placed{{-1.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 120; ++i) {
        if (i % 3 == 0 && i < 60) {
            placed.position.x += 0.12f;  // moves on every third step, then stands still
            placed.rotation = glm::angleAxis(0.01f * float(i), glm::vec3(0.0f, 1.0f, 0.0f));
            world.setPose(paddle, placed);
        } else if (placeInPlace) {
            world.setPose(paddle, placed);
        }
        world.step(kStep);
        for (BodyId id : {paddle, ball}) appendBits(bits, world, id);
    }
    return bits;
}

TEST(Motion, KinematicPlacedInPlacePushesAsOnePlacedOnlyToMove) {
    const std::string movedOnly = pushedBallBits(false);
    EXPECT_EQ(pushedBallBits(true), movedOnly);
    // The run must actually push the ball: it ends well to the right of where it started (x = 0).
    Pose end;
    std::memcpy(&end, movedOnly.data() + movedOnly.size() - (sizeof(Pose) + sizeof(glm::vec3)), sizeof end);
    EXPECT_GT(end.position.x, 0.5f);
}

TEST(Motion, MassChangesWhatAnImpulseDoes) {
    PhysicsWorld world;
    BodyId body = world.create(floatingBox(1.0f));
    world.setMass(body, 4.0f);
    EXPECT_EQ(world.getMass(body), 4.0f);
    world.addForce(body, {8.0f, 0.0f, 0.0f}, ForceKind::Impulse);
    EXPECT_NEAR(world.getVelocity(body).x, 2.0f, 1e-5f);
    world.setMass(body, -1.0f);  // refused, with a message
    EXPECT_EQ(world.getMass(body), 4.0f);
}

// A pile of mixed bodies, run twice from scratch, ends bit for bit in the same place.
std::vector<Pose> runPile(std::vector<engine::ContactEvent>& allEvents) {
    PhysicsWorld world;
    world.create(floorDesc(1000));
    std::vector<BodyId> bodies;
    for (int i = 0; i < 40; ++i) {
        BodyDesc desc = ballDesc(uint64_t(i), {0.3f * float(i % 5), 1.0f + 0.7f * float(i), 0.2f * float(i % 3)});
        desc.shape.kind = engine::ShapeKind(i % 4);
        desc.shape.size = {0.6f, 0.4f, 0.8f};
        desc.shape.height = 1.0f;
        desc.shape.radius = 0.3f;
        desc.pose.rotation = glm::angleAxis(0.37f * float(i), glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f)));
        bodies.push_back(world.create(desc));
    }
    for (int i = 0; i < 300; ++i) {
        world.step(kStep);
        allEvents.insert(allEvents.end(), world.events().begin(), world.events().end());
    }
    std::vector<Pose> poses;
    for (BodyId id : bodies) poses.push_back(world.getPose(id));
    return poses;
}

TEST(Motion, TwoIdenticalRunsGiveIdenticalPoses) {
    std::vector<engine::ContactEvent> firstEvents;
    std::vector<engine::ContactEvent> secondEvents;
    std::vector<Pose> first = runPile(firstEvents);
    std::vector<Pose> second = runPile(secondEvents);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Pose)), 0);
    ASSERT_EQ(firstEvents.size(), secondEvents.size());
    for (size_t i = 0; i < firstEvents.size(); ++i) {
        EXPECT_EQ(firstEvents[i].kind, secondEvents[i].kind);
        EXPECT_EQ(firstEvents[i].userA, secondEvents[i].userA);
        EXPECT_EQ(firstEvents[i].userB, secondEvents[i].userB);
        EXPECT_EQ(std::memcmp(&firstEvents[i].point, &secondEvents[i].point, sizeof(glm::vec3)), 0);
    }
    // The pile did settle into something worth comparing.
    EXPECT_GT(firstEvents.size(), 40u);
}

}  // namespace

// Bullet's world is made with the first body, so the steps a world takes before it (a scene
// without bodies) must change nothing the bodies then do, and gravity set before it holds.
TEST(Motion, StepsAndGravityBeforeTheFirstBodyAreKept) {
    const glm::vec3 lowGravity{0.0f, -4.0f, 0.0f};
    // Poses and velocities, to the bit, with the step's event letters, of a small pile falling.
    auto run = [&](int emptySteps, glm::vec3* velocityAfterTenSteps) {
        PhysicsWorld world;
        world.setGravity(lowGravity);
        EXPECT_EQ(world.getGravity(), lowGravity);
        for (int i = 0; i < emptySteps; ++i) world.step(kStep);
        EXPECT_TRUE(world.events().empty());
        world.create(floorDesc(1));
        std::vector<BodyId> bodies;
        for (int i = 0; i < 3; ++i)
            bodies.push_back(world.create(ballDesc(uint64_t(2 + i), {0.1f * float(i), 1.0f + 1.1f * float(i), 0.0f})));
        BodyDesc sliding = boxDesc(9, {2.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, MotionKind::Dynamic);
        sliding.linearDrag = 0.8f;
        bodies.push_back(world.create(sliding));
        world.setVelocity(bodies.back(), {3.0f, 0.0f, 0.0f});
        std::string record;
        for (int step = 0; step < 150; ++step) {
            world.step(kStep);
            if (step == 9) *velocityAfterTenSteps = world.getVelocity(bodies.front());
            record += eventLetters(world.events()) + '|';
            for (BodyId id : bodies) {
                const Pose pose = world.getPose(id);
                const glm::vec3 velocity = world.getVelocity(id);
                record.append(reinterpret_cast<const char*>(&pose), sizeof pose);
                record.append(reinterpret_cast<const char*>(&velocity), sizeof velocity);
            }
        }
        return record;
    };
    glm::vec3 falling{0.0f};
    const std::string fresh = run(0, &falling);
    EXPECT_NEAR(falling.y, lowGravity.y * 10.0f * kStep, 0.01f) << "the gravity set before the first body";
    for (int emptySteps : {1, 2, 3, 50}) {
        SCOPED_TRACE(emptySteps);
        glm::vec3 later{0.0f};
        EXPECT_EQ(run(emptySteps, &later), fresh);
    }
}
