// The world: Bullet's pieces, the table of bodies behind the ids, and the fixed step.

#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics;

namespace {

constexpr glm::vec3 kEarthGravity{0.0f, -9.81f, 0.0f};

}  // namespace

btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

PhysicsWorld::Impl::Impl() {
    sphereBox = useSphereBoxShortcut(configuration, dispatcher);
    world.setGravity(toBullet(kEarthGravity));
}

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

Body* PhysicsWorld::Impl::find(BodyId id) { return const_cast<Body*>(static_cast<const Impl*>(this)->find(id)); }

const Body* PhysicsWorld::Impl::find(BodyId id) const {
    const Body* body = lookup(id);
    PHYSICS_ASSERT(body, "This body id is null or its body was destroyed.");
    return body;
}

const Body* PhysicsWorld::Impl::lookup(BodyId id) const {
    if (id.isNull() || id.index >= bodies.size()) return nullptr;
    const Body& body = bodies[id.index];
    return body.alive && body.generation == id.generation ? &body : nullptr;
}

BodyId PhysicsWorld::Impl::idOf(const btCollisionObject* object) const {
    int index = object->getUserIndex();
    if (index <= 0 || size_t(index) >= bodies.size()) return {};
    return {uint32_t(index), uint32_t(object->getUserIndex2())};
}

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::create(const BodyDesc& desc) {
    uint32_t index = 0;
    if (!impl->freeSlots.empty()) {
        index = impl->freeSlots.back();
        impl->freeSlots.pop_back();
    } else {
        index = uint32_t(impl->bodies.size());
        impl->bodies.emplace_back();
    }
    Body& body = impl->bodies[index];
    body.alive = true;
    body.desc = sanitizeDesc(desc);
    BodyId id{index, body.generation};
    rebuildBody(*impl, id, body);
    return id;
}

void PhysicsWorld::destroy(BodyId id) {
    Body* body = impl->find(id);
    if (!body) return;
    removeFromWorld(*impl, *body);
    body->object.reset();  // before the shape it points at
    body->shape = {};
    body->alive = false;
    ++body->generation;  // old ids now fail find()
    impl->freeSlots.push_back(id.index);
}

bool PhysicsWorld::isValid(BodyId id) const { return impl->lookup(id) != nullptr; }

uint64_t PhysicsWorld::getUserId(BodyId id) const {
    const Body* body = impl->find(id);
    return body ? body->desc.userId : 0;
}

void PhysicsWorld::step(float dt) {
    PHYSICS_ASSERT(dt > 0.0f, "A physics step needs a positive dt.");
    if (!(dt > 0.0f)) return;
    updateDragForStep(*impl, dt);
    wakeTouchingPlacedStatics(*impl);
    forgetTriggerPoints(*impl);
    // No substeps: the loop already feeds fixed steps, and one call must be exactly one step.
    impl->world.stepSimulation(dt, 0);
    collectContacts(*impl);
}

const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl->events; }

}  // namespace engine
