// The world: Bullet's pieces, the table of bodies behind the ids, and the fixed step.

#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics;

btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

PhysicsWorld::Impl::Impl() { sphereBox = useSphereBoxShortcut(configuration, dispatcher); }

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; getDispatchInfo().m_useContinuous && i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world must let go of every object before the objects themselves go.
    for (Body& body : bodies) removeFromWorld(*this, body);
}

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::Impl& PhysicsWorld::made() const {
    if (impl) return *impl;
    impl = std::make_unique<Impl>();
    impl->world.setGravity(toBullet(gravity));
    // What the steps before would have left: the damping's step and the broadphase's stage
    // (the only state an empty world's step changes that a later body meets).
    impl->dampingStep = lastStep;
    impl->broadphase.m_stageCurrent = int(stepsBefore % unsigned(btDbvtBroadphase::STAGECOUNT));
    return *impl;
}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::create(const BodyDesc& desc) {
    Impl& w = made();
    uint32_t index = 0;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = uint32_t(w.bodies.size());
        w.bodies.emplace_back();
    }
    Body& body = w.bodies[index];
    body.alive = true;
    body.desc = sanitizeDesc(desc);
    BodyId id{index, body.generation};
    rebuildBody(w, id, body);
    return id;
}

void PhysicsWorld::destroy(BodyId id) {
    Body* body = made().find(id);
    if (!body) return;
    removeFromWorld(made(), *body);
    body->object.reset();  // before the shape it points at
    body->shape = {};
    body->alive = false;
    ++body->generation;  // old ids now fail find()
    made().freeSlots.push_back(id.index);
}

bool PhysicsWorld::isValid(BodyId id) const { return impl && impl->lookup(id) != nullptr; }

uint64_t PhysicsWorld::getUserId(BodyId id) const {
    const Body* body = made().find(id);
    return body ? body->desc.userId : 0;
}

void PhysicsWorld::step(float dt) {
    PHYSICS_ASSERT(dt > 0.0f, "A physics step needs a positive dt.");
    if (!(dt > 0.0f)) return;
    if (!impl) {  // nothing to move, touch or report
        lastStep = dt;
        ++stepsBefore;
        return;
    }
    updateDragForStep(*impl, dt);
    wakeTouchingPlacedStatics(*impl);
    forgetTriggerPoints(*impl);
    // No substeps: the loop already feeds fixed steps, and one call must be exactly one step.
    impl->world.stepSimulation(dt, 0);
    collectContacts(*impl);
}

const std::vector<ContactEvent>& PhysicsWorld::events() const {
    static const std::vector<ContactEvent> none;
    return impl ? impl->events : none;
}

}  // namespace engine
