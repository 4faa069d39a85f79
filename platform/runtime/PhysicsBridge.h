// Keeps a Bullet world in step with the entities' colliders and rigid bodies, and hands its
// contact events to the behaviours of the entities involved.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace engine {

class PhysicsBridge {
public:
    explicit PhysicsBridge(World& world) : world_(world) {}

    // One fixed step: bodies follow their entities, the world steps, dynamic bodies write
    // their poses back, and the step's contact events reach the behaviours.
    void step(float dt);
    // Brings bodies in line with the entities without stepping (before ray casts).
    void sync();
    // The nearest enabled collider on the ray, as its entity.
    std::optional<EntityId> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = 500.0f);

    PhysicsWorld& world() { return physics_; }

private:
    struct Body {
        BodyId id;
        EntityId entity;
        ShapeDesc shape;
        MotionKind motion = MotionKind::Static;
        bool enabled = true;
        bool trigger = false;
        float mass = 1.0f;
        bool gravity = true;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        bool seen = false;
        // A dynamic body's pose as its last step left it, while the bridge has not placed it
        // since: the same bits PhysicsWorld::getPose would give.
        Pose stepped;
        bool steppedKnown = false;
    };
    void syncBody(Entity& e, Collider& c);
    void dispatch(const ContactEvent& event);

    World& world_;
    PhysicsWorld physics_;
    std::unordered_map<uint64_t, Body> bodies_;  // by EntityId::key()
    // Kept from step to step so that a step allocates nothing; a step's handlers may start
    // another sync, which then finds them empty and uses its own.
    std::vector<uint64_t> gone_;
    std::vector<ContactEvent> events_;
};

}  // namespace engine
