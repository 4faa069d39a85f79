/*
 * Keeps one physics body per live entity with a collider and carries state both ways. Before each
 * step or raycast, sync creates, updates and removes bodies to match the entities; after a step,
 * poses and velocities of dynamic bodies are copied back, and only then are contact events
 * delivered to behaviours. Each Body record remembers the values last sent, so most setters are
 * called only on a change. Bodies and events refer to entities by key, which is looked up again at
 * each use.
 */
#include "platform/runtime/PhysicsBridge.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Bakes the entity's scale into the collider's dimensions. Sizes use the absolute scale and a
// floor of 1e-3, so a mirrored or flattened entity still gets positive extents, while the centre
// keeps the sign and flips with the mirror. With scale (1, 4, 2) and radius 0.5, a sphere takes
// the largest axis and gets radius 2; the other shapes look only at x and z and get radius 1, with
// y stretching their height.
ShapeDesc shapeOf(const Collider& c, glm::vec3 scale) {
    ShapeDesc s;
    glm::vec3 a = glm::abs(scale);
    switch (c.shape) {
        case ColliderShape::Box: s.kind = ShapeKind::Box; break;
        case ColliderShape::Sphere: s.kind = ShapeKind::Sphere; break;
        case ColliderShape::Capsule: s.kind = ShapeKind::Capsule; break;
        case ColliderShape::Cylinder: s.kind = ShapeKind::Cylinder; break;
    }
    s.size = glm::max(c.size * a, glm::vec3(1e-3f));
    float widest = c.shape == ColliderShape::Sphere ? std::max({a.x, a.y, a.z}) : std::max(a.x, a.z);
    s.radius = std::max(c.radius * widest, 1e-3f);
    s.height = std::max(c.height * a.y, 1e-3f);
    s.center = c.center * scale;
    return s;
}

// A body's user id is its entity's EntityId::key().
EntityId entityOf(uint64_t key) { return EntityId{uint32_t(key & 0xffffffffu), uint32_t(key >> 32)}; }

// Compares exactly, without a tolerance: the same collider and scale give the same floats, so an
// unchanged shape is not sent again.
bool sameShape(const ShapeDesc& x, const ShapeDesc& y) {
    return x.kind == y.kind && x.size == y.size && x.radius == y.radius && x.height == y.height && x.center == y.center;
}

}  // namespace

// Brings one body in line with its entity, creating it on first sight. A new body also runs
// through the comparisons below, which find its recorded values already equal, and forces queued
// before it existed still reach it. A collider without a RigidBody is static.
void PhysicsBridge::syncBody(Entity& e, Collider& c) {
    RigidBody* rb = e.get<RigidBody>();
    MotionKind motion = !rb ? MotionKind::Static : rb->isKinematic ? MotionKind::Kinematic : MotionKind::Dynamic;
    ShapeDesc shape = shapeOf(c, e.lossyScale());
    Pose pose{e.worldPosition(), e.worldRotation()};
    auto it = bodies_.find(e.id().key());
    if (it == bodies_.end()) {
        BodyDesc d;
        d.userId = e.id().key();
        d.motion = motion;
        d.shape = shape;
        d.pose = pose;
        d.enabled = c.enabled;
        d.trigger = c.isTrigger;
        if (rb) {
            d.mass = rb->mass;
            d.useGravity = rb->useGravity;
            d.linearDrag = rb->drag;
            d.angularDrag = rb->angularDrag;
        }
        Body b;
        b.id = physics_.create(d);
        b.entity = e.id();
        b.shape = shape;
        b.motion = motion;
        b.enabled = c.enabled;
        b.trigger = c.isTrigger;
        if (rb) {
            b.mass = rb->mass;
            b.gravity = rb->useGravity;
            b.drag = rb->drag;
            b.angularDrag = rb->angularDrag;
        }
        b.seen = true;
        it = bodies_.emplace(e.id().key(), b).first;
        if (rb && motion == MotionKind::Dynamic && rb->velocity != glm::vec3(0.0f)) physics_.setVelocity(b.id, rb->velocity);
        if (rb) rb->velocityDirty = false;
    }
    Body& b = it->second;
    b.seen = true;
    // The cached step pose spares a getPose call. It stays valid only while the entity still
    // matches it, so several syncs between two steps, as raycasts cause, can keep using it.
    const bool wasStepped = b.steppedKnown;
    b.steppedKnown = false;  // unless nothing below places it
    if (!sameShape(shape, b.shape)) {
        physics_.setShape(b.id, shape);
        b.shape = shape;
    }
    if (c.enabled != b.enabled) {
        physics_.setEnabled(b.id, c.enabled);
        b.enabled = c.enabled;
    }
    if (c.isTrigger != b.trigger) {
        physics_.setTrigger(b.id, c.isTrigger);
        b.trigger = c.isTrigger;
    }
    if (motion != b.motion) {
        physics_.setMotion(b.id, motion);
        b.motion = motion;
        physics_.setPose(b.id, pose);
    }
    if (rb) {
        if (rb->mass != b.mass) {
            physics_.setMass(b.id, rb->mass);
            b.mass = rb->mass;
        }
        if (rb->useGravity != b.gravity) {
            physics_.setUseGravity(b.id, rb->useGravity);
            b.gravity = rb->useGravity;
        }
        if (rb->drag != b.drag || rb->angularDrag != b.angularDrag) {
            physics_.setDrag(b.id, rb->drag, rb->angularDrag);
            b.drag = rb->drag;
            b.angularDrag = rb->angularDrag;
        }
    }
    if (motion == MotionKind::Dynamic) {
        // Game code may have placed the body by hand; the entity is the truth between steps.
        // (Shape, flags and motion above rebuild the body, which keeps its pose to the bit.)
        Pose now = wasStepped ? b.stepped : physics_.getPose(b.id);
        if (now.position != pose.position || now.rotation != pose.rotation) {
            physics_.setPose(b.id, pose);
        } else if (wasStepped) {
            b.steppedKnown = true;
        }
        if (rb->velocityDirty) {
            physics_.setVelocity(b.id, rb->velocity);
            physics_.setAngularVelocity(b.id, rb->angularVelocity);
            rb->velocityDirty = false;
        }
        // The queue is emptied once handed over, so a raycast's sync followed by the step's sync
        // does not add the same force twice.
        for (auto& f : rb->pendingForces) physics_.addForce(b.id, f.amount, ForceKind(int(f.mode)));
        rb->pendingForces.clear();
    } else {
        // Static and kinematic bodies simply follow their entity at every sync; forces queued on a
        // kinematic one are dropped rather than saved for when it turns dynamic.
        physics_.setPose(b.id, pose);
        if (rb) rb->pendingForces.clear();
    }
}

void PhysicsBridge::sync() {
    // Mark and sweep: syncBody marks each body it visits, and those left unmarked are destroyed
    // below.
    for (auto& [key, b] : bodies_) b.seen = false;
    // In scene order, so bodies are made in the same order on every run.
    for (EntityId id : world_.liveWith(ComponentKind::Collider))
        if (Entity* e = world_.get(id)) syncBody(*e, *e->get<Collider>());
    // Bodies whose entity is gone, hidden or lost its collider leave the world.
    std::vector<uint64_t> gone;
    // Borrows the member's buffer to reuse its allocation, and hands it back at the end.
    gone.swap(gone_);
    gone.clear();
    for (auto& [key, b] : bodies_)
        if (!b.seen) gone.push_back(key);
    // Sorted by key so that removal order does not depend on how bodies_ iterates.
    std::sort(gone.begin(), gone.end());
    for (uint64_t key : gone) {
        physics_.destroy(bodies_[key].id);
        bodies_.erase(key);
    }
    gone.swap(gone_);
}

// Order matters: entity changes go in first, then the simulation runs, then all results are
// written back, so a contact handler sees every entity at its new pose.
void PhysicsBridge::step(float dt) {
    sync();
    physics_.step(dt);
    for (auto& [key, b] : bodies_) {
        if (b.motion != MotionKind::Dynamic) continue;
        Entity* e = world_.get(b.entity);
        if (!e || e->isDestroyed()) continue;
        Pose p = physics_.getPose(b.id);
        // Remembered so the next sync can tell a pose written here from one set by game code.
        b.stepped = p;
        b.steppedKnown = true;
        e->setWorldPosition(p.position);
        e->setWorldRotation(p.rotation);
        if (RigidBody* rb = e->get<RigidBody>()) {
            rb->velocity = physics_.getVelocity(b.id);
            rb->angularVelocity = physics_.getAngularVelocity(b.id);
        }
    }
    // Copied: behaviours may create or destroy bodies while they handle the events.
    std::vector<ContactEvent> events;
    events.swap(events_);
    events.assign(physics_.events().begin(), physics_.events().end());
    for (const ContactEvent& ev : events) dispatch(ev);
    events.swap(events_);
}

// Tells both entities about the contact, each receiving the other as argument. If either is gone
// or destroyed, that side is skipped.
void PhysicsBridge::dispatch(const ContactEvent& ev) {
    EntityId a = entityOf(ev.userA), b = entityOf(ev.userB);
    auto deliver = [&](EntityId self, EntityId other) {
        Entity* me = world_.get(self);
        Entity* them = world_.get(other);
        if (!me || !them || me->isDestroyed() || them->isDestroyed()) return;
        // Handlers may add or remove behaviours, so the loop runs over a list of references taken
        // beforehand. Each reference, and the other entity, is checked again before its call,
        // since an earlier handler may have destroyed them.
        std::vector<Ref<Behaviour>> receivers;
        for (auto& beh : me->behaviours()) receivers.push_back(Ref<Behaviour>::to(*beh));
        for (auto& r : receivers) {
            Behaviour* beh = r.get();
            Entity* o = world_.get(other);
            if (!beh || !o || o->isDestroyed() || !beh->isActiveAndEnabled()) continue;
            World::CallScope scope(world_, beh);
            switch (ev.kind) {
                case ContactKind::TriggerEnter: beh->onTriggerEnter(*o); break;
                case ContactKind::TriggerStay: beh->onTriggerStay(*o); break;
                case ContactKind::TriggerExit: beh->onTriggerExit(*o); break;
                case ContactKind::CollisionEnter: beh->onCollisionEnter(*o); break;
            }
        }
    };
    deliver(a, b);
    deliver(b, a);
}

std::optional<EntityId> PhysicsBridge::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
    // Syncing first lets the ray see entities moved, added or removed since the last step.
    sync();
    auto hit = physics_.raycast(origin, direction, maxDistance, true);
    if (!hit) return std::nullopt;
    return entityOf(hit->userId);
}

}  // namespace engine
