// Contact events: after each step, the pairs touching now are compared with those of the step
// before. Bullet's manifolds also keep points a little apart (up to its breaking threshold), so
// only points at distance <= 0 start a contact. A body resting on another settles towards
// distance zero from below and float noise can tip it a hair above, so a collision pair already
// touching stays touching while within kRestingSlop; a trigger pair has no solver pushing it
// about and goes by exact overlap both ways. Bullet keeps old points in a manifold while they
// only sink deeper (right for stacking, wrong for a trigger a body slides straight through), so
// trigger manifolds are emptied before each step and hold only what that step found.

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <tuple>

namespace engine {

using namespace physics;

namespace {

// Metres; well below anything a player could see, well above float noise.
constexpr btScalar kRestingSlop = 0.005f;

const btManifoldPoint* deepestPoint(const btPersistentManifold& manifold, btScalar limit) {
    const btManifoldPoint* deepest = nullptr;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (point.getDistance() > limit) continue;
        if (!deepest || point.getDistance() < deepest->getDistance()) deepest = &point;
    }
    return deepest;
}

const KeyedPair* findPair(const PairList& pairs, const PairKey& key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const KeyedPair& pair, const PairKey& k) { return pair.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

// Pairs are keyed with the smaller user id first, as their events report them.
PairKey orderedKey(BodyId a, BodyId b, uint64_t userA, uint64_t userB) {
    bool swap = userA > userB || (userA == userB && a.index > b.index);
    return swap ? PairKey{packId(b), packId(a)} : PairKey{packId(a), packId(b)};
}

// The pair a manifold's point makes, ordered by user id.
PairState pairAt(const PhysicsWorld::Impl& impl, const btPersistentManifold& manifold, const btManifoldPoint& point,
                 bool trigger) {
    PairState pair;
    pair.a = impl.idOf(manifold.getBody0());
    pair.b = impl.idOf(manifold.getBody1());
    pair.userA = impl.bodies[pair.a.index].desc.userId;
    pair.userB = impl.bodies[pair.b.index].desc.userId;
    pair.trigger = trigger;
    pair.point = 0.5f * (toGlm(point.getPositionWorldOnA()) + toGlm(point.getPositionWorldOnB()));
    pair.normal = toGlm(point.m_normalWorldOnB);  // Bullet's normal points from body 1 to body 0
    pair.distance = point.getDistance();
    if (orderedKey(pair.a, pair.b, pair.userA, pair.userB).first != packId(pair.a)) {
        std::swap(pair.a, pair.b);
        std::swap(pair.userA, pair.userB);
        pair.normal = -pair.normal;
    }
    return pair;
}

// The manifolds that may count this step, each with its deepest point within the widest reach
// its pair may have (a collision pair touching since the last step keeps within kRestingSlop),
// in key order and, among equal keys, manifold order.
void gatherCandidates(PhysicsWorld::Impl& impl) {
    std::vector<PairCandidate>& candidates = impl.candidates;
    candidates.clear();
    for (int i = 0; i < impl.dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *impl.dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() == 0) continue;  // most pairs of a crowd: bounds that overlap
        BodyId a = impl.idOf(manifold.getBody0());
        BodyId b = impl.idOf(manifold.getBody1());
        if (a.isNull() || b.isNull()) continue;
        const BodyDesc& descA = impl.bodies[a.index].desc;
        const BodyDesc& descB = impl.bodies[b.index].desc;
        const bool trigger = descA.trigger || descB.trigger;
        if (!trigger && descA.motion != MotionKind::Dynamic && descB.motion != MotionKind::Dynamic) continue;
        const btManifoldPoint* point = deepestPoint(manifold, trigger ? 0.0f : kRestingSlop);
        if (!point) continue;
        candidates.push_back({orderedKey(a, b, descA.userId, descB.userId), i, trigger, point});
    }
    std::sort(candidates.begin(), candidates.end(), [](const PairCandidate& x, const PairCandidate& y) {
        return x.key < y.key || (x.key == y.key && x.manifold < y.manifold);
    });
}

// Fills impl.touching with this step's pairs in key order. A collision pair new this step goes
// by exact overlap, so its deepest point is looked for again within distance zero. A shape with
// an offset centre is a compound, with a manifold per child: the deepest counts, the first of
// equals in manifold order.
void gatherTouching(PhysicsWorld::Impl& impl) {
    gatherCandidates(impl);
    PairList& touching = impl.touching;
    touching.clear();
    // The same pair after the last step, found by walking both lists in key order together.
    auto last = impl.contacts.cbegin();
    for (const PairCandidate& candidate : impl.candidates) {
        while (last != impl.contacts.cend() && last->key < candidate.key) ++last;
        const KeyedPair* before = last != impl.contacts.cend() && last->key == candidate.key ? &*last : nullptr;
        const btPersistentManifold& manifold = *impl.dispatcher.getManifoldByIndexInternal(candidate.manifold);
        const bool resting = !candidate.trigger && before && !before->state.trigger;
        const btManifoldPoint* point = candidate.trigger || resting ? candidate.point : deepestPoint(manifold, 0.0f);
        if (!point) continue;
        if (!touching.empty() && touching.back().key == candidate.key) {
            if (point->getDistance() < touching.back().state.distance)
                touching.back().state = pairAt(impl, manifold, *point, candidate.trigger);
            continue;
        }
        touching.push_back({candidate.key, pairAt(impl, manifold, *point, candidate.trigger), candidate.manifold, before});
    }
}

ContactEvent makeEvent(ContactKind kind, const PairState& pair) {
    return {kind, pair.a, pair.b, pair.userA, pair.userB, pair.point, pair.normal};
}

bool comesBefore(const ContactEvent& x, const ContactEvent& y) {
    return std::make_tuple(x.userA, x.userB, x.a.index, x.b.index, int(x.kind)) <
           std::make_tuple(y.userA, y.userB, y.a.index, y.b.index, int(y.kind));
}

}  // namespace

void physics::forgetTriggerPoints(PhysicsWorld::Impl& impl) {
    for (int i = 0; i < impl.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = impl.dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getBody0()->hasContactResponse() && manifold->getBody1()->hasContactResponse()) continue;
        manifold->clearManifold();
    }
}

void physics::collectContacts(PhysicsWorld::Impl& impl) {
    gatherTouching(impl);
    const PairList& touching = impl.touching;
    impl.events.clear();
    for (const KeyedPair& now : touching) {
        const PairState& pair = now.state;
        const KeyedPair* before = now.before;
        // A pair whose trigger flag changed while touching ends one contact and starts another.
        bool continuing = before && before->state.trigger == pair.trigger;
        if (pair.trigger) {
            impl.events.push_back(makeEvent(continuing ? ContactKind::TriggerStay : ContactKind::TriggerEnter, pair));
        } else if (!continuing) {
            impl.events.push_back(makeEvent(ContactKind::CollisionEnter, pair));
        }
    }
    // Pairs gone since the last step, including those whose body was destroyed or disabled.
    for (const KeyedPair& before : impl.contacts) {
        if (!before.state.trigger) continue;
        const KeyedPair* now = findPair(touching, before.key);
        if (!now || !now->state.trigger) impl.events.push_back(makeEvent(ContactKind::TriggerExit, before.state));
    }
    std::sort(impl.events.begin(), impl.events.end(), comesBefore);
    std::swap(impl.contacts, impl.touching);
}

}  // namespace engine
