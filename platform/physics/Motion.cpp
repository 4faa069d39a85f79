// Motion: poses, velocities, forces and the mass settings of bodies.

#include "platform/physics/PhysicsInternal.h"

#include <cmath>
#include <cstring>

namespace engine {

using namespace physics;

namespace {

// Dynamic bodies only; null for static or kinematic ones, or when the id is dead.
btRigidBody* dynamicRigid(PhysicsWorld::Impl& impl, BodyId id) {
    Body* body = impl.find(id);
    if (!body || body->desc.motion != MotionKind::Dynamic) return nullptr;
    return btRigidBody::upcast(body->object.get());
}

bool sameBits(const Pose& a, const Pose& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

// The static body behind a manifold's object whose touching bodies are to be woken, or null.
const Body* placedStatic(const PhysicsWorld::Impl& impl, const btCollisionObject* object) {
    if (!object->isStaticObject()) return nullptr;  // Bullet's flag, on static and kinematic bodies
    const Body* body = impl.lookup(impl.idOf(object));
    return body && body->wakePending ? body : nullptr;
}

// Bullet multiplies velocity by (1 - damping)^dt each step; our drag divides it by (1 + drag*dt).
float bulletDamping(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float perStep = 1.0f / (1.0f + drag * dt);
    return 1.0f - std::pow(perStep, 1.0f / dt);
}

// The loop's fixed step, assumed until the first step says otherwise.
constexpr float kDefaultStep = 0.02f;

}  // namespace

void physics::applyDrag(btRigidBody& rigid, const BodyDesc& desc, float dt) {
    if (dt <= 0.0f) dt = kDefaultStep;
    rigid.setDamping(bulletDamping(desc.linearDrag, dt), bulletDamping(desc.angularDrag, dt));
}

// Bullet wakes what a moving kinematic body touches, but not what a teleported static one left
// behind: a ball asleep on a floor that is moved away would hang in the air. Every placing of a
// static body wakes what it touches (its touching bodies never fall asleep while it is placed
// each step); the waking is gathered into one pass over the manifolds, done before anything
// could see the difference: a step, or a body leaving the world with its manifolds. Waking is
// the same whenever it happens in between, since nothing else sets those bodies' state but to
// awake.
void physics::wakeTouchingPlacedStatics(PhysicsWorld::Impl& impl) {
    if (impl.pendingWakes.empty()) return;
    for (int i = 0; i < impl.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = impl.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (placedStatic(impl, a)) b->activate(true);
        if (placedStatic(impl, b)) a->activate(true);
    }
    for (uint32_t slot : impl.pendingWakes) impl.bodies[slot].wakePending = false;
    impl.pendingWakes.clear();
}

void physics::updateDragForStep(PhysicsWorld::Impl& impl, float dt) {
    if (dt == impl.dampingStep) return;
    impl.dampingStep = dt;
    for (Body& body : impl.bodies) {
        if (!body.alive || body.desc.motion != MotionKind::Dynamic) continue;
        applyDrag(*btRigidBody::upcast(body.object.get()), body.desc, dt);
    }
}

Pose PhysicsWorld::getPose(BodyId id) const {
    const Body* body = made().find(id);
    return body ? toPose(body->object->getWorldTransform()) : Pose{};
}

void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
    Body* body = made().find(id);
    if (!body) return;
    const bool isStatic = body->desc.motion == MotionKind::Static;
    const bool isKinematic = body->desc.motion == MotionKind::Kinematic;
    auto wakeTouching = [&] {
        if (body->wakePending) return;
        body->wakePending = true;
        made().pendingWakes.push_back(id.index);
    };
    // Placed where it stands: the same transform and bounds again, which each step's own bounds
    // pass gives Bullet's broadphase anyway (a kinematic body, which Bullet never moves, pushes
    // with the velocity from its last placing to this one: none either way).
    if ((isStatic || isKinematic) && body->inWorld && body->placedPoseKnown && sameBits(pose, body->placedPose)) {
        if (isStatic) wakeTouching();
        return;
    }
    body->desc.pose = sanitizePose(pose, body->desc.userId);
    btTransform transform = toBullet(body->desc.pose);
    btCollisionObject& object = *body->object;
    object.setWorldTransform(transform);
    // A kinematic body keeps its previous interpolation transform: Bullet derives the velocity
    // it pushes with from the difference. Anything else is teleported.
    if (body->desc.motion != MotionKind::Kinematic) object.setInterpolationWorldTransform(transform);
    if (body->desc.motion == MotionKind::Dynamic) object.activate(true);
    body->placedPoseKnown = false;
    if (!body->inWorld) return;
    made().world.updateSingleAabb(&object);
    if (!isStatic && !isKinematic) return;
    body->placedPose = pose;
    body->placedPoseKnown = true;
    if (isStatic) wakeTouching();
}

glm::vec3 PhysicsWorld::getVelocity(BodyId id) const {
    const Body* body = made().find(id);
    const btRigidBody* rigid = body ? btRigidBody::upcast(body->object.get()) : nullptr;
    return rigid ? toGlm(rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setVelocity(BodyId id, glm::vec3 velocity) {
    btRigidBody* rigid = dynamicRigid(made(), id);
    if (!rigid) return;
    rigid->setLinearVelocity(toBullet(velocity));
    rigid->activate(true);
}

glm::vec3 PhysicsWorld::getAngularVelocity(BodyId id) const {
    const Body* body = made().find(id);
    const btRigidBody* rigid = body ? btRigidBody::upcast(body->object.get()) : nullptr;
    return rigid ? toGlm(rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    btRigidBody* rigid = dynamicRigid(made(), id);
    if (!rigid) return;
    rigid->setAngularVelocity(toBullet(angularVelocity));
    rigid->activate(true);
}

void PhysicsWorld::addForce(BodyId id, glm::vec3 force, ForceKind kind) {
    btRigidBody* rigid = dynamicRigid(made(), id);
    if (!rigid) return;
    btVector3 value = toBullet(force);
    switch (kind) {
        case ForceKind::Force: rigid->applyCentralForce(value); break;
        case ForceKind::Impulse: rigid->applyCentralImpulse(value); break;
        case ForceKind::VelocityChange: rigid->setLinearVelocity(rigid->getLinearVelocity() + value); break;
        case ForceKind::Acceleration: rigid->applyCentralForce(value / rigid->getInvMass()); break;
    }
    rigid->activate(true);
}

float PhysicsWorld::getMass(BodyId id) const {
    const Body* body = made().find(id);
    return body ? body->desc.mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
    Body* body = made().find(id);
    if (!body) return;
    if (!(std::isfinite(mass) && mass > 0.0f)) {
        reportBadData(body->desc.userId, "mass must be positive; keeping the old mass");
        return;
    }
    body->desc.mass = mass;
    btRigidBody* rigid = dynamicRigid(made(), id);
    if (!rigid) return;
    btVector3 inertia;
    rigid->getCollisionShape()->calculateLocalInertia(mass, inertia);
    rigid->setMassProps(mass, inertia);
    rigid->updateInertiaTensor();
    rigid->activate(true);
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    Body* body = made().find(id);
    if (!body) return;
    body->desc.useGravity = useGravity;
    btRigidBody* rigid = dynamicRigid(made(), id);
    if (!rigid) return;
    int flags = rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    rigid->setFlags(useGravity ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
    rigid->setGravity(useGravity ? made().world.getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    rigid->activate(true);
}

void PhysicsWorld::setDrag(BodyId id, float linearDrag, float angularDrag) {
    Body* body = made().find(id);
    if (!body) return;
    if (!(linearDrag >= 0.0f && angularDrag >= 0.0f)) {
        reportBadData(body->desc.userId, "drag must not be negative; keeping the old drag");
        return;
    }
    body->desc.linearDrag = linearDrag;
    body->desc.angularDrag = angularDrag;
    if (btRigidBody* rigid = dynamicRigid(made(), id)) applyDrag(*rigid, body->desc, made().dampingStep);
}

glm::vec3 PhysicsWorld::getGravity() const { return impl ? toGlm(impl->world.getGravity()) : gravity; }

void PhysicsWorld::setGravity(glm::vec3 pull) {
    gravity = pull;
    if (!impl) return;  // the world is made with it
    // Bullet's own setGravity skips sleeping bodies, which would wake up under the old gravity.
    impl->world.setGravity(toBullet(gravity));
    for (Body& body : impl->bodies) {
        if (!body.alive || body.desc.motion != MotionKind::Dynamic || !body.desc.useGravity) continue;
        btRigidBody* rigid = btRigidBody::upcast(body.object.get());
        rigid->setGravity(toBullet(gravity));
        rigid->activate(true);
    }
}

}  // namespace engine
