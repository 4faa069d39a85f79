// Contact events: after each step, the pairs touching now are compared with those of the step
// before. Bullet's manifolds keep points a little apart from touching (up to its breaking
// threshold), so only points no further apart than kContactSlop count as contact.

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <tuple>

namespace engine {

using namespace physics;

namespace {

// Metres. Resting bodies hover within a millimetre or two of touching; this keeps them in
// contact while a near miss (a few centimetres) stays out.
constexpr btScalar kContactSlop = 0.01f;

const btManifoldPoint* deepestPoint(const btPersistentManifold& manifold) {
    const btManifoldPoint* deepest = nullptr;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (point.getDistance() > kContactSlop) continue;
        if (!deepest || point.getDistance() < deepest->getDistance()) deepest = &point;
    }
    return deepest;
}

// The pair a manifold touches, ordered by user id; false when it does not count.
bool makePair(const PhysicsWorld::Impl& impl, const btPersistentManifold& manifold,
              PairState& pair) {
    const btManifoldPoint* point = deepestPoint(manifold);
    if (!point) return false;
    BodyId a = impl.idOf(manifold.getBody0());
    BodyId b = impl.idOf(manifold.getBody1());
    if (a.isNull() || b.isNull()) return false;
    const BodyDesc& descA = impl.bodies[a.index].desc;
    const BodyDesc& descB = impl.bodies[b.index].desc;
    pair.trigger = descA.trigger || descB.trigger;
    bool anyDynamic = descA.motion == MotionKind::Dynamic || descB.motion == MotionKind::Dynamic;
    if (!pair.trigger && !anyDynamic) return false;
    pair.a = a;
    pair.b = b;
    pair.userA = descA.userId;
    pair.userB = descB.userId;
    pair.point = 0.5f * (toGlm(point->getPositionWorldOnA()) + toGlm(point->getPositionWorldOnB()));
    pair.normal = toGlm(point->m_normalWorldOnB);  // Bullet's normal points from body 1 to body 0
    bool swap = pair.userA > pair.userB || (pair.userA == pair.userB && a.index > b.index);
    if (swap) {
        std::swap(pair.a, pair.b);
        std::swap(pair.userA, pair.userB);
        pair.normal = -pair.normal;
    }
    return true;
}

ContactEvent makeEvent(ContactKind kind, const PairState& pair) {
    return {kind, pair.a, pair.b, pair.userA, pair.userB, pair.point, pair.normal};
}

std::map<PairKey, PairState> touchingPairs(PhysicsWorld::Impl& impl) {
    std::map<PairKey, PairState> touching;
    for (int i = 0; i < impl.dispatcher.getNumManifolds(); ++i) {
        PairState pair;
        if (!makePair(impl, *impl.dispatcher.getManifoldByIndexInternal(i), pair)) continue;
        touching.emplace(PairKey{packId(pair.a), packId(pair.b)}, pair);
    }
    return touching;
}

bool comesBefore(const ContactEvent& x, const ContactEvent& y) {
    return std::make_tuple(x.userA, x.userB, x.a.index, x.b.index, int(x.kind)) <
           std::make_tuple(y.userA, y.userB, y.a.index, y.b.index, int(y.kind));
}

}  // namespace

void physics::collectContacts(PhysicsWorld::Impl& impl) {
    std::map<PairKey, PairState> touching = touchingPairs(impl);
    impl.events.clear();
    for (const auto& [key, pair] : touching) {
        auto before = impl.contacts.find(key);
        // A pair whose trigger flag changed while touching ends one contact and starts another.
        bool continuing = before != impl.contacts.end() && before->second.trigger == pair.trigger;
        if (pair.trigger) {
            impl.events.push_back(makeEvent(continuing ? ContactKind::TriggerStay : ContactKind::TriggerEnter, pair));
        } else if (!continuing) {
            impl.events.push_back(makeEvent(ContactKind::CollisionEnter, pair));
        }
    }
    // Pairs gone since the last step, including those whose body was destroyed or disabled.
    for (const auto& [key, pair] : impl.contacts) {
        if (!pair.trigger) continue;
        auto now = touching.find(key);
        if (now == touching.end() || !now->second.trigger) {
            impl.events.push_back(makeEvent(ContactKind::TriggerExit, pair));
        }
    }
    std::sort(impl.events.begin(), impl.events.end(), comesBefore);
    impl.contacts = std::move(touching);
}

}  // namespace engine
