// The shortcuts taken past Bullet's own code change nothing it computes: two Bullet worlds, one
// plain and one with the shortcut, play the same moves and must agree to the bit after every
// step, in every body's transform and velocity and in every manifold's points (a point beyond
// reach of the solver moves no body, so the points are compared too). The shortcuts: sphere-box
// pairs clearly apart skip the general convex test; the world skips its pass for fast bodies
// when none is marked to be swept.

#include "platform/physics/PhysicsInternal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Rig {
    btDefaultCollisionConfiguration configuration;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> shortcut;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> ownWorld;
    btDiscreteDynamicsWorld& world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // The sphere-box shortcut, or the world that skips its pass for fast bodies, or neither.
    explicit Rig(bool withShortcut, bool ourWorld = false)
        : ownWorld(ourWorld
                       ? std::make_unique<engine::physics::DynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration)
                       : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration)),
          world(*ownWorld) {
        if (withShortcut) shortcut = engine::physics::useSphereBoxShortcut(configuration, dispatcher);
    }
    ~Rig() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }

    btRigidBody& add(btCollisionShape* shape, btScalar mass, const btTransform& pose, btVector3 velocity) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& body = *bodies.back();
        body.setLinearVelocity(velocity);
        body.setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(&body);
        return body;
    }
};

// Everything one step leaves behind, as bytes: bodies in the order they were added, then each
// manifold's point count and the distance and normal of every point.
std::string stateOf(Rig& rig) {
    std::string bytes;
    auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    for (auto& body : rig.bodies) {
        const btTransform& t = body->getWorldTransform();
        put(&t.getOrigin(), sizeof(btVector3));
        for (int row = 0; row < 3; ++row) put(&t.getBasis()[row], sizeof(btVector3));
        put(&body->getLinearVelocity(), sizeof(btVector3));
        put(&body->getAngularVelocity(), sizeof(btVector3));
    }
    for (int i = 0; i < rig.dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *rig.dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold.getNumContacts();
        put(&count, sizeof count);
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            const btScalar distance = point.getDistance();
            put(&distance, sizeof distance);
            put(&point.m_normalWorldOnB, sizeof(btVector3));
        }
    }
    return bytes;
}

struct Move {
    const char* name;
    btVector3 boxHalf;
    btQuaternion boxTurn;
    btVector3 boxCentreOffset;  // a compound around the box when not zero
    bool boxMoves;              // a dynamic box and a static sphere, the other way round
    btScalar radius;
    btVector3 start;  // the sphere's centre
    btVector3 velocity;
    btScalar gravity;
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

class SphereBoxShortcutTest : public ::testing::TestWithParam<Move> {};

TEST_P(SphereBoxShortcutTest, EveryStepIsTheSameToTheBit) {
    const Move& move = GetParam();
    Rig plain(false), quick(true);
    ASSERT_TRUE(quick.shortcut) << "Bullet's convex algorithm should be the one for sphere-box pairs";
    for (Rig* rig : {&plain, &quick}) {
        rig->world.setGravity(btVector3(0, move.gravity, 0));
        btCollisionShape* box = new btBoxShape(move.boxHalf);
        box->setMargin(0.01f);
        if (!move.boxCentreOffset.isZero()) {
            auto* compound = new btCompoundShape(false, 1);
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), move.boxCentreOffset), box);
            rig->shapes.emplace_back(box);
            box = compound;
        }
        const btTransform boxPose(move.boxTurn, btVector3(0, 0, 0));
        const btTransform spherePose(btQuaternion::getIdentity(), move.start);
        if (move.boxMoves) {
            rig->add(new btSphereShape(move.radius), 0, spherePose, btVector3(0, 0, 0));
            rig->add(box, 2, boxPose, -move.velocity);
        } else {
            rig->add(box, 0, boxPose, btVector3(0, 0, 0));
            rig->add(new btSphereShape(move.radius), 1, spherePose, move.velocity);
        }
        // A second sphere a little further out keeps a pair alive near the first.
        rig->add(new btSphereShape(move.radius), 1, btTransform(btQuaternion::getIdentity(), move.start * 1.3f),
                 move.velocity * 0.7f);
    }
    int touchingSteps = 0;
    for (int step = 0; step < 150; ++step) {
        plain.world.stepSimulation(0.02f, 0);
        quick.world.stepSimulation(0.02f, 0);
        const std::string expected = stateOf(plain);
        ASSERT_EQ(expected.size(), stateOf(quick).size()) << "step " << step;
        ASSERT_EQ(0, std::memcmp(expected.data(), stateOf(quick).data(), expected.size())) << "step " << step;
        for (int i = 0; i < plain.dispatcher.getNumManifolds(); ++i)
            touchingSteps += plain.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    }
    EXPECT_GT(touchingSteps, 0) << "the move should bring the sphere into contact at some point";
}

// Balls and boxes thrown at a thin wall, one of them (when `swept`) marked to be swept as Bullet
// does for fast bodies, which then takes Bullet's own pass.
void throwAtAWall(Rig& rig, bool swept) {
    rig.world.setGravity(btVector3(0, -9.81f, 0));
    rig.add(new btBoxShape(btVector3(0.02f, 2, 2)), 0, btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)),
            btVector3(0, 0, 0));
    for (int i = 0; i < 6; ++i) {
        btCollisionShape* shape =
            i % 2 ? static_cast<btCollisionShape*>(new btSphereShape(0.1f)) : new btBoxShape(btVector3(0.08f, 0.1f, 0.06f));
        btRigidBody& body = rig.add(
            shape, 1,
            btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * float(i)), btVector3(-1, 0.3f * float(i), 0.1f * float(i))),
            btVector3(40.0f + 5.0f * float(i), 1, 0));
        if (swept && i == 3) {
            body.setCcdMotionThreshold(0.05f);
            body.setCcdSweptSphereRadius(0.05f);
        }
    }
}

TEST(DynamicsWorldShortcut, EveryStepIsTheSameToTheBit) {
    for (bool swept : {false, true}) {
        Rig plain(false), ours(false, true);
        throwAtAWall(plain, swept);
        throwAtAWall(ours, swept);
        for (int step = 0; step < 60; ++step) {
            plain.world.stepSimulation(0.02f, 0);
            ours.world.stepSimulation(0.02f, 0);
            ASSERT_EQ(stateOf(plain), stateOf(ours)) << (swept ? "swept, " : "") << "step " << step;
        }
    }
}

const btQuaternion kNoTurn = btQuaternion::getIdentity();
const btQuaternion kTurned(btVector3(0.3f, 1.0f, 0.2f).normalized(), 0.7f);
const btVector3 kNoOffset(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Moves, SphereBoxShortcutTest,
    ::testing::Values(
        // Falls from well clear onto the top face: apart, then within reach, then resting.
        Move{"FallsOntoTop", {2, 0.5f, 2}, kNoTurn, kNoOffset, false, 0.25f, {0.3f, 1.5f, 0.1f}, {0, 0, 0}, -9.81f},
        // Glides past a face a few millimetres off it, inside the breaking distance: points at
        // a positive distance that move nothing, only the manifolds tell them apart.
        Move{"GlidesJustOffAFace", {0.5f, 0.5f, 0.5f}, kNoTurn, kNoOffset, false, 0.25f, {-1.5f, 0.0f, 0.755f}, {2.0f, 0, 0}, 0},
        // Slides along a face, then off its edge and past its corner.
        Move{"RollsOffAnEdge", {0.5f, 0.5f, 0.5f}, kNoTurn, kNoOffset, false, 0.25f, {0.0f, 0.76f, 0.2f}, {1.0f, 0, 0.6f}, -9.81f},
        // Thrown at a turned box, bounces off and flies away, leaving an empty manifold behind.
        Move{"BouncesOffATurnedBox", {0.6f, 0.3f, 0.4f}, kTurned, kNoOffset, false, 0.2f, {-2.0f, 0.2f, 0.3f}, {6.0f, 0, 0}, 0},
        // The box sits off its body's centre, inside a compound, and the pair is its child's.
        Move{"HitsAnOffsetBox", {0.5f, 0.2f, 0.5f}, kNoTurn, {0.4f, 0.1f, 0}, false, 0.25f, {0.4f, 1.2f, 0.0f}, {0, 0, 0}, -9.81f},
        // The box is the one that moves, so the sphere is the pair's second body.
        Move{"BoxMovesIntoSphere", {0.4f, 0.4f, 0.4f}, kNoTurn, kNoOffset, true, 0.3f, {1.5f, 0.05f, 0.0f}, {1.5f, 0, 0}, 0},
        // Starts deep inside the box and is pushed out.
        Move{"StartsInside", {0.5f, 0.5f, 0.5f}, kNoTurn, kNoOffset, false, 0.2f, {0.1f, 0.3f, 0.0f}, {0, 0, 0}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
