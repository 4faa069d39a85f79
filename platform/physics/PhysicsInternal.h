#pragma once
// Insides of the physics world, shared by its .cpp files only. Callers include Physics.h.
// Everything here lives in engine::physics so that none of it meets the rest of the engine.

#include "platform/physics/Physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#define PHYSICS_ASSERT(condition, sentence) assert((condition) && sentence)

namespace engine {
namespace physics {

// Collision groups: which kinds of body find each other in the broadphase. Bullet's default
// filter drops static-vs-kinematic and static-vs-static pairs, but a trigger must see everything.
enum CollisionGroup : int {
    GroupDynamic = 1 << 0,
    GroupKinematic = 1 << 1,
    GroupStatic = 1 << 2,
    GroupTrigger = 1 << 3,
    GroupQuery = 1 << 4,  // ray casts
};
constexpr int kAllBodies = GroupDynamic | GroupKinematic | GroupStatic | GroupTrigger;

// Owns a collider shape; an offset centre wraps the core shape in a one-child compound.
struct OwnedShape {
    std::unique_ptr<btCollisionShape> core;
    std::unique_ptr<btCompoundShape> compound;

    btCollisionShape* get() const { return compound ? compound.get() : core.get(); }
};

struct Body {
    uint32_t generation = 0;
    bool alive = false;
    BodyDesc desc;  // the current settings; pose is read from the Bullet object instead
    OwnedShape shape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static
    bool inWorld = false;
    // A static or kinematic body placed again where it already stands changes nothing in
    // Bullet; only the bodies touching a static one are woken (see Motion.cpp). The pose it was
    // last given, as given:
    bool placedPoseKnown = false;
    Pose placedPose;
    bool wakePending = false;  // its touching bodies are to be woken before the next step
};

// A pair of bodies in contact after a step, keyed by both ids so a reused slot never matches.
using PairKey = std::pair<uint64_t, uint64_t>;

struct PairState {
    BodyId a;
    BodyId b;
    uint64_t userA = 0;
    uint64_t userB = 0;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // of the deepest point, metres, negative when overlapping
};

struct KeyedPair {
    PairKey key;
    PairState state;
    // While a step's list is gathered: its manifold's place in the step's list (an order among
    // equal keys), and the same pair in the last step's list, or null.
    int manifold = 0;
    const KeyedPair* before = nullptr;
};
// Pairs by key, in key order: a sorted vector, kept from step to step so that a step allocates
// nothing once it has seen its largest count of pairs.
using PairList = std::vector<KeyedPair>;

// A manifold that may make a touching pair, while a step's list is gathered: small, so that
// sorting a crowd's manifolds by key moves little.
struct PairCandidate {
    PairKey key;  // smaller user id first, as the pair's events report it
    int manifold = 0;
    bool trigger = false;
    const btManifoldPoint* point = nullptr;  // the deepest within the widest reach the pair may have
};

// Bullet's world, less one pass that finds nothing here: before each step Bullet predicts every
// moving body's motion to look for fast ones to sweep, then sweeps only bodies with a motion
// threshold set, and none has one unless asked for. Without any, the pass leaves only each
// body's hit fraction at one; with one, Bullet's own pass runs.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

}  // namespace physics

// Bullet's pools are made whole and written through at start: 4096 contact manifolds and as
// many pair algorithms (4 MiB) by default, where our busiest level (the sphere pile) holds some
// 330 pairs at most. Past its pool Bullet takes each one from the heap, so the size changes no
// result, only where the memory comes from.
btDefaultCollisionConstructionInfo smallPools();

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration{smallPools()};
    std::unique_ptr<btCollisionAlgorithmCreateFunc> sphereBox;  // outlives the dispatcher that uses it
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<physics::Body> bodies{1};  // slot zero stays empty so that index zero means null
    std::vector<uint32_t> freeSlots;
    physics::PairList contacts;                      // pairs touching after the last step
    physics::PairList touching;                      // the step's own list while it is gathered
    std::vector<physics::PairCandidate> candidates;  // and the manifolds it is gathered from
    std::vector<ContactEvent> events;
    std::vector<uint32_t> pendingWakes;  // slots of static bodies with wakePending set
    float dampingStep = 0.0f;            // the dt the Bullet damping factors were last computed for

    Impl();
    ~Impl();

    // The body behind a live id, or null. find() also asserts, since passing a dead id is a
    // caller's mistake; lookup() is for isValid(), where a dead id is a fair question.
    physics::Body* find(BodyId id);
    const physics::Body* find(BodyId id) const;
    const physics::Body* lookup(BodyId id) const;
    BodyId idOf(const btCollisionObject* object) const;
};

// Inline: every pose, velocity and contact of a step goes through them.
inline physics::Body* PhysicsWorld::Impl::find(BodyId id) {
    return const_cast<physics::Body*>(static_cast<const Impl*>(this)->find(id));
}

inline const physics::Body* PhysicsWorld::Impl::find(BodyId id) const {
    const physics::Body* body = lookup(id);
    PHYSICS_ASSERT(body, "This body id is null or its body was destroyed.");
    return body;
}

inline const physics::Body* PhysicsWorld::Impl::lookup(BodyId id) const {
    if (id.isNull() || id.index >= bodies.size()) return nullptr;
    const physics::Body& body = bodies[id.index];
    return body.alive && body.generation == id.generation ? &body : nullptr;
}

inline BodyId PhysicsWorld::Impl::idOf(const btCollisionObject* object) const {
    int index = object->getUserIndex();
    if (index <= 0 || size_t(index) >= bodies.size()) return {};
    return {uint32_t(index), uint32_t(object->getUserIndex2())};
}

namespace physics {

// Conversions between GLM and Bullet.
inline btVector3 toBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBullet(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform toBullet(const Pose& pose) { return btTransform(toBullet(pose.rotation), toBullet(pose.position)); }
inline Pose toPose(const btTransform& t) { return {toGlm(t.getOrigin()), toGlm(t.getRotation())}; }

inline uint64_t packId(BodyId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Shapes.cpp
ShapeDesc sanitizeShape(const ShapeDesc& shape, uint64_t userId);
OwnedShape makeShape(const ShapeDesc& shape);

// Bodies.cpp
BodyDesc sanitizeDesc(const BodyDesc& desc);
Pose sanitizePose(const Pose& pose, uint64_t userId);
// Makes a fresh Bullet object from the body's desc, keeping its pose, and adds it if enabled.
void rebuildBody(PhysicsWorld::Impl& impl, BodyId id, Body& body);
void removeFromWorld(PhysicsWorld::Impl& impl, Body& body);
void reportBadData(uint64_t userId, const char* message);

// Motion.cpp
void applyDrag(btRigidBody& rigid, const BodyDesc& desc, float dt);
void updateDragForStep(PhysicsWorld::Impl& impl, float dt);
// Wakes what the static bodies placed since the last call touch: before a step, and before any
// body leaves the world (which takes its manifolds along).
void wakeTouchingPlacedStatics(PhysicsWorld::Impl& impl);

// Narrowphase.cpp: gives the dispatcher the sphere-box algorithm that skips pairs clearly
// apart; null (and nothing changed) when Bullet would not use its convex algorithm for them.
std::unique_ptr<btCollisionAlgorithmCreateFunc> useSphereBoxShortcut(btDefaultCollisionConfiguration& configuration,
                                                                     btCollisionDispatcher& dispatcher);

// Contacts.cpp: the first before each step, the second after it.
void forgetTriggerPoints(PhysicsWorld::Impl& impl);
void collectContacts(PhysicsWorld::Impl& impl);

}  // namespace physics
}  // namespace engine
