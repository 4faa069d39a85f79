// Bodies: the Bullet object behind each body, and the settings that need it rebuilt.
//
// A change of shape, motion kind, trigger flag or enabled flag makes a fresh Bullet object rather
// than flipping flags in place: Bullet caches mass, inertia, gravity, broadphase groups and sleep
// state per object, and a new one starts with all of them right and awake.

#include "platform/physics/PhysicsInternal.h"

#include <cmath>
#include <cstdio>

namespace engine {

using namespace physics;

namespace {

// The trigger flag wins over the motion kind, so a dynamic trigger is filed as GroupTrigger.
int groupOf(const BodyDesc& desc) {
    if (desc.trigger) return GroupTrigger;
    switch (desc.motion) {
        case MotionKind::Dynamic: return GroupDynamic;
        case MotionKind::Kinematic: return GroupKinematic;
        case MotionKind::Static: return GroupStatic;
    }
    return GroupStatic;
}

// Triggers and dynamic bodies meet everything; static and kinematic colliders would only waste
// work on each other, since neither moves in response.
int maskOf(const BodyDesc& desc) {
    bool meetsAll = desc.trigger || desc.motion == MotionKind::Dynamic;
    // For two static bodies neither mask holds GroupStatic, so Bullet's default filter, which
    // needs both sides to agree, drops the pair.
    return (meetsAll ? kAllBodies : GroupDynamic | GroupTrigger) | GroupQuery;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A static body is a plain btCollisionObject, not a btRigidBody, so upcast gives null for it;
// addToWorld, removeFromWorld and rebuildBody branch on that.
std::unique_ptr<btCollisionObject> makeStatic(btCollisionShape* shape, const btTransform& t) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setWorldTransform(t);
    object->setInterpolationWorldTransform(t);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    return object;
}

// Mass 0 is how Bullet marks a body that forces cannot move; kinematic bodies get it whatever
// desc.mass says, and skip gravity and drag. The shape is only pointed at and must outlive the
// body.
std::unique_ptr<btRigidBody> makeRigid(const BodyDesc& desc, btCollisionShape* shape, const btTransform& t, float dt) {
    bool dynamic = desc.motion == MotionKind::Dynamic;
    btScalar mass = dynamic ? desc.mass : 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = t;
    auto rigid = std::make_unique<btRigidBody>(info);
    if (!dynamic) {
        rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        return rigid;
    }
    if (!desc.useGravity) {
        // Without this flag addRigidBody would give the body the world's gravity, undoing the zero
        // set here.
        rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    applyDrag(*rigid, desc, dt);
    return rigid;
}

// Expects body.shape to be made already. Motion alone picks the object's type, so a static trigger
// is still a plain collision object.
std::unique_ptr<btCollisionObject> makeObject(const PhysicsWorld::Impl& impl, BodyId id, const Body& body,
                                              const btTransform& t) {
    const BodyDesc& desc = body.desc;
    std::unique_ptr<btCollisionObject> object;
    if (desc.motion == MotionKind::Static) {
        object = makeStatic(body.shape.get(), t);
    } else {
        object = makeRigid(desc, body.shape.get(), t, impl.dampingStep);
    }
    // The solver then pushes nothing, but contact points are still found; forgetTriggerPoints in
    // Contacts.cpp knows trigger manifolds by this flag.
    if (desc.trigger) { object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE); }
    object->setFriction(desc.friction);
    object->setRestitution(desc.restitution);
    object->setUserIndex(int(id.index));
    object->setUserIndex2(int(id.generation));
    // Static and kinematic bodies and triggers never sleep: a pair of sleepers is skipped by the
    // narrowphase, and a trigger must keep seeing what it overlaps.
    if (desc.motion != MotionKind::Dynamic || desc.trigger) object->forceActivationState(DISABLE_DEACTIVATION);
    return object;
}

// Expects a body that is out of the world, as rebuildBody leaves it. Group and mask are handed
// over here, which is one reason a changed trigger flag or motion kind needs a rebuild.
void addToWorld(PhysicsWorld::Impl& impl, Body& body) {
    if (auto* rigid = btRigidBody::upcast(body.object.get())) {
        impl.world.addRigidBody(rigid, groupOf(body.desc), maskOf(body.desc));
    } else {
        impl.world.addCollisionObject(body.object.get(), groupOf(body.desc), maskOf(body.desc));
    }
    body.inWorld = true;
}

}  // namespace

void physics::reportBadData(uint64_t userId, const char* message) {
    std::fprintf(stderr, "physics: body with user id %llu: %s\n", static_cast<unsigned long long>(userId), message);
}

// One bad coordinate resets the whole position, but position and rotation are judged apart. A
// usable rotation is scaled to length 1 without a report: (2, 0, 0, 0) becomes (1, 0, 0, 0).
Pose physics::sanitizePose(const Pose& pose, uint64_t userId) {
    Pose fixed = pose;
    if (!finite(pose.position)) {
        reportBadData(userId, "position is not finite; using (0, 0, 0)");
        fixed.position = glm::vec3(0.0f);
    }
    float length = glm::length(pose.rotation);
    if (!std::isfinite(length) || length < 1e-6f) {
        reportBadData(userId, "rotation is not a usable quaternion; using identity");
        fixed.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    } else {
        fixed.rotation = pose.rotation / length;
    }
    return fixed;
}

BodyDesc physics::sanitizeDesc(const BodyDesc& desc) {
    BodyDesc fixed = desc;
    fixed.shape = sanitizeShape(desc.shape, desc.userId);
    fixed.pose = sanitizePose(desc.pose, desc.userId);
    // Written as a negation so that NaN fails too. A body that is not dynamic has its mass mended
    // silently, but mended it must be: setMotion may make it dynamic later without coming back
    // here.
    if (!(std::isfinite(desc.mass) && desc.mass > 0.0f)) {
        if (desc.motion == MotionKind::Dynamic) reportBadData(desc.userId, "mass must be positive; using 1 kg");
        fixed.mass = 1.0f;
    }
    if (!(desc.linearDrag >= 0.0f) || !(desc.angularDrag >= 0.0f)) {
        reportBadData(desc.userId, "drag must not be negative; using 0");
        // Each drag is judged alone: linear -1 with angular 0.5 gives 0 and 0.5.
        fixed.linearDrag = desc.linearDrag >= 0.0f ? desc.linearDrag : 0.0f;
        fixed.angularDrag = desc.angularDrag >= 0.0f ? desc.angularDrag : 0.0f;
    }
    return fixed;
}

// Does nothing for a body already out. The object itself stays alive, so a disabled body keeps its
// transform and velocity for the rebuild that enables it again.
void physics::removeFromWorld(PhysicsWorld::Impl& impl, Body& body) {
    if (!body.inWorld) return;
    wakeTouchingPlacedStatics(impl);  // while the body's manifolds are still there
    if (auto* rigid = btRigidBody::upcast(body.object.get())) {
        impl.world.removeRigidBody(rigid);
    } else {
        impl.world.removeCollisionObject(body.object.get());
    }
    body.inWorld = false;
}

// Makes the shape and the Bullet object anew from body.desc, which the setters change first. Pose
// and velocity are read from the old object before it goes; desc.pose serves only when there is no
// object yet.
void physics::rebuildBody(PhysicsWorld::Impl& impl, BodyId id, Body& body) {
    btTransform transform = toBullet(body.desc.pose);
    btVector3 velocity(0.0f, 0.0f, 0.0f);
    btVector3 angularVelocity(0.0f, 0.0f, 0.0f);
    if (body.object) {
        transform = body.object->getWorldTransform();
        const btRigidBody* old = btRigidBody::upcast(body.object.get());
        // Only a body that stays dynamic keeps its motion; one made dynamic starts at rest.
        bool wasDynamic = old && !old->isStaticOrKinematicObject();
        if (wasDynamic && body.desc.motion == MotionKind::Dynamic) {
            velocity = old->getLinearVelocity();
            angularVelocity = old->getAngularVelocity();
        }
    }
    removeFromWorld(impl, body);
    body.object.reset();  // before the shape it points at
    body.placedPoseKnown = false;
    body.shape = makeShape(body.desc.shape);
    body.object = makeObject(impl, id, body, transform);
    if (auto* rigid = btRigidBody::upcast(body.object.get())) {
        rigid->setLinearVelocity(velocity);
        rigid->setAngularVelocity(angularVelocity);
    }
    // A disabled body gets its new object too, but stays out of the world until setEnabled.
    if (body.desc.enabled) addToWorld(impl, body);
}

ShapeDesc PhysicsWorld::getShape(BodyId id) const {
    const Body* body = made().find(id);
    return body ? body->desc.shape : ShapeDesc{};
}

// Unlike the setters below, this rebuilds even when given the shape the body already has.
void PhysicsWorld::setShape(BodyId id, const ShapeDesc& shape) {
    Body* body = made().find(id);
    if (!body) return;
    body->desc.shape = sanitizeShape(shape, body->desc.userId);
    rebuildBody(made(), id, *body);
}

MotionKind PhysicsWorld::getMotion(BodyId id) const {
    const Body* body = made().find(id);
    return body ? body->desc.motion : MotionKind::Static;
}

// Going from dynamic to kinematic and back loses the velocity, since rebuildBody keeps it only
// from dynamic to dynamic.
void PhysicsWorld::setMotion(BodyId id, MotionKind motion) {
    Body* body = made().find(id);
    if (!body || body->desc.motion == motion) return;
    body->desc.motion = motion;
    rebuildBody(made(), id, *body);
}

bool PhysicsWorld::isEnabled(BodyId id) const {
    const Body* body = made().find(id);
    return body && body->desc.enabled;
}

void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
    Body* body = made().find(id);
    if (!body || body->desc.enabled == enabled) return;
    body->desc.enabled = enabled;
    // Enabling rebuilds rather than adding the old object back, so the body returns awake;
    // disabling only takes it out.
    if (enabled) {
        rebuildBody(made(), id, *body);
    } else {
        removeFromWorld(made(), *body);
    }
}

bool PhysicsWorld::isTrigger(BodyId id) const {
    const Body* body = made().find(id);
    return body && body->desc.trigger;
}

// The flag decides group, mask and contact response, all set while rebuilding; the transform, and
// a dynamic body's velocity, carry over.
void PhysicsWorld::setTrigger(BodyId id, bool trigger) {
    Body* body = made().find(id);
    if (!body || body->desc.trigger == trigger) return;
    body->desc.trigger = trigger;
    rebuildBody(made(), id, *body);
}

}  // namespace engine
