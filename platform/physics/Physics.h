#pragma once
// Physics: rigid bodies, colliders, contact events and ray casts over Bullet.
//
// The world knows nothing of entities. Each body carries a 64-bit user id chosen by the caller
// (an entity id, say) and every event or hit reports it back.
//
//     engine::PhysicsWorld world;                       // gravity (0, -9.81, 0)
//     engine::BodyDesc floor;
//     floor.userId = 1;                                 // motion defaults to Static
//     floor.shape.size = {10.0f, 1.0f, 10.0f};          // box, full edge lengths in metres
//     world.create(floor);
//
//     engine::BodyDesc ball;
//     ball.userId = 2;
//     ball.motion = engine::MotionKind::Dynamic;
//     ball.shape.kind = engine::ShapeKind::Sphere;
//     ball.shape.radius = 0.5f;
//     ball.pose.position = {0.0f, 3.0f, 0.0f};
//     engine::BodyId id = world.create(ball);
//
//     world.step(0.02f);                                // exactly one fixed step, no substeps
//     engine::Pose pose = world.getPose(id);            // dynamic bodies: read back after each step
//     for (const engine::ContactEvent& e : world.events()) { ... }   // this step's events
//
// Sizes are world-space: multiply by the entity scale before handing them over.
// Static bodies may still be moved with setPose (the broadphase follows); kinematic bodies are
// moved with setPose every step and push dynamic ones; dynamic bodies are moved by the solver.
// Events are gathered after the step from exact contact points, never from callbacks inside it,
// and come sorted by user ids, so the same inputs give the same events in the same order.
//
// A BodyId is an index plus a generation: once its body is destroyed, isValid() says false.
// Using a dead id is a programmer mistake (asserted); in a release build it does nothing.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct BodyId {
    uint32_t index = 0;  // starts at one so that zero means "no body"
    uint32_t generation = 0;

    bool isNull() const { return index == 0; }
    bool operator==(const BodyId&) const = default;
};

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// One collider shape. Only the fields of its kind are read.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f, 1.0f, 1.0f};  // Box: full edge lengths (not half extents), metres
    float radius = 0.5f;               // Sphere, Capsule, Cylinder, metres
    float height = 2.0f;               // Capsule (tip to tip), Cylinder; along the body's y axis
    glm::vec3 center{0.0f};            // offset of the shape from the body origin, body space
};

enum class MotionKind { Static, Kinematic, Dynamic };

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyDesc {
    uint64_t userId = 0;
    MotionKind motion = MotionKind::Static;
    ShapeDesc shape;
    Pose pose;
    float mass = 1.0f;  // kg, dynamic bodies only
    bool useGravity = true;
    float linearDrag = 0.0f;    // 1/s: each step velocity is divided by (1 + drag * dt)
    float angularDrag = 0.05f;  // 1/s, likewise for angular velocity
    float friction = 0.5f;
    float restitution = 0.0f;
    bool enabled = true;   // a disabled body takes part in nothing: no contacts, no ray hits
    bool trigger = false;  // no collision response, only trigger events
};

// How addForce reads its vector. The entity layer has its own ForceMode with the same values in
// the same order; this one keeps its own name so both headers can meet in one file.
enum class ForceKind {
    Force,           // N, applied over the next step
    Impulse,         // N*s, changes velocity at once
    VelocityChange,  // m/s, at once, whatever the mass
    Acceleration,    // m/s^2, applied over the next step, whatever the mass
};

enum class ContactKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// One event of the last step between bodies a and b, where a has the smaller user id.
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    BodyId a;
    BodyId b;
    uint64_t userA = 0;
    uint64_t userB = 0;
    glm::vec3 point{0.0f};   // world space; for an exit, the last point seen
    glm::vec3 normal{0.0f};  // unit, pointing from b towards a
};

struct RayHit {
    BodyId body;
    uint64_t userId = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the origin
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Bad values (a negative size, a dynamic body without mass) give one message naming the
    // user id and are replaced by safe ones.
    BodyId create(const BodyDesc& desc);
    void destroy(BodyId id);  // a trigger it was touching reports TriggerExit after the next step
    bool isValid(BodyId id) const;
    uint64_t getUserId(BodyId id) const;

    Pose getPose(BodyId id) const;
    void setPose(BodyId id, const Pose& pose);

    ShapeDesc getShape(BodyId id) const;
    void setShape(BodyId id, const ShapeDesc& shape);
    MotionKind getMotion(BodyId id) const;
    void setMotion(BodyId id, MotionKind motion);  // a body made dynamic starts at rest
    bool isEnabled(BodyId id) const;
    void setEnabled(BodyId id, bool enabled);
    bool isTrigger(BodyId id) const;
    void setTrigger(BodyId id, bool trigger);

    float getMass(BodyId id) const;
    void setMass(BodyId id, float mass);
    void setUseGravity(BodyId id, bool useGravity);
    void setDrag(BodyId id, float linearDrag, float angularDrag);

    glm::vec3 getVelocity(BodyId id) const;  // m/s
    void setVelocity(BodyId id, glm::vec3 velocity);
    glm::vec3 getAngularVelocity(BodyId id) const;  // rad/s, world axes
    void setAngularVelocity(BodyId id, glm::vec3 angularVelocity);
    void addForce(BodyId id, glm::vec3 force, ForceKind kind = ForceKind::Force);  // dynamic only

    glm::vec3 getGravity() const;
    void setGravity(glm::vec3 gravity);  // m/s^2

    // Advances exactly one step of dt seconds, then gathers this step's events.
    void step(float dt);
    const std::vector<ContactEvent>& events() const;

    // direction need not be unit length but must not be zero.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, bool includeTriggers = true) const;
    std::vector<RayHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                   bool includeTriggers = true) const;  // nearest first

    struct Impl;

private:
    // Bullet's world is made with the first body (or the first question that needs it): a
    // scene without bodies, such as the loading screen, never pays for its pools and code.
    // Steps before it only advance what the world it is made into would have counted.
    Impl& made() const;
    mutable std::unique_ptr<Impl> impl;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // the earth's, until set
    float lastStep = 0.0f;                  // the dt of the last step before it
    unsigned stepsBefore = 0;               // steps taken before it
};

}  // namespace engine
