// Ray casts against the enabled colliders; disabled ones are not in the Bullet world at all.

#include "platform/physics/PhysicsInternal.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <tuple>

namespace engine {

using namespace physics;

namespace {

// Adds the trigger filter to either of Bullet's result callbacks, so the closest-hit and all-hits
// queries follow the same rules.
template <typename Callback>
struct FilteredRay : Callback {
    bool includeTriggers = true;

    FilteredRay(const btVector3& from, const btVector3& to, bool withTriggers)
        : Callback(from, to), includeTriggers(withTriggers) {
        this->m_collisionFilterGroup = GroupQuery;
        this->m_collisionFilterMask = kAllBodies;
        // Bullet's default ray-vs-convex cast is off by millimetres on round shapes (a capsule's
        // normal by several degrees); the GJK cast lands on the surface.
        this->m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Filtering here, before the narrow phase, means a skipped trigger cannot become the closest
    // hit and hide a solid body behind it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Callback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers are the objects without contact response.
        return includeTriggers || object->hasContactResponse();
    }
};

bool validRay(glm::vec3 direction, float maxDistance) {
    PHYSICS_ASSERT(glm::length(direction) > 0.0f, "A ray needs a non-zero direction.");
    // Repeats the test so that builds where the assert does nothing still turn the ray down. A NaN
    // direction fails the comparison as well, and a zero or negative distance is simply a miss,
    // with no assert.
    return glm::length(direction) > 0.0f && maxDistance > 0.0f;
}

RayHit makeHit(const PhysicsWorld::Impl& impl, const btCollisionObject* object, btScalar fraction, const btVector3& point,
               const btVector3& normal, float maxDistance) {
    RayHit hit;
    hit.body = impl.idOf(object);
    hit.userId = impl.bodies[hit.body.index].desc.userId;
    hit.point = toGlm(point);
    hit.normal = glm::normalize(toGlm(normal));
    // The ray is exactly maxDistance long, so the fraction scales straight to a distance: 0.25 of
    // a 40-unit ray is 10.
    hit.distance = fraction * maxDistance;
    return hit;
}

// Equal distances fall back to user id and then slot index, so the order of tied hits does not
// depend on the order Bullet reports them.
bool nearerHit(const RayHit& x, const RayHit& y) {
    return std::make_tuple(x.distance, x.userId, x.body.index) < std::make_tuple(y.distance, y.userId, y.body.index);
}

}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            bool includeTriggers) const {
    // A query does not create the world: without an impl there are no bodies to hit.
    if (!validRay(direction, maxDistance) || !impl) return std::nullopt;
    btVector3 from = toBullet(origin);
    // Normalizing keeps maxDistance in world units whatever the direction's length: (0, 0, 2) with
    // a maxDistance of 10 ends 10 units away, not 20.
    btVector3 to = toBullet(origin + glm::normalize(direction) * maxDistance);
    FilteredRay<btCollisionWorld::ClosestRayResultCallback> ray(from, to, includeTriggers);
    impl->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    return makeHit(*impl, ray.m_collisionObject, ray.m_closestHitFraction, ray.m_hitPointWorld, ray.m_hitNormalWorld,
                   maxDistance);
}

std::vector<RayHit> PhysicsWorld::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                             bool includeTriggers) const {
    std::vector<RayHit> hits;
    if (!validRay(direction, maxDistance) || !impl) return hits;
    btVector3 from = toBullet(origin);
    btVector3 to = toBullet(origin + glm::normalize(direction) * maxDistance);
    FilteredRay<btCollisionWorld::AllHitsRayResultCallback> ray(from, to, includeTriggers);
    impl->world.rayTest(from, to, ray);
    // Bullet fills these arrays in parallel, so one index describes one hit.
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        hits.push_back(makeHit(*impl, ray.m_collisionObjects[i], ray.m_hitFractions[i], ray.m_hitPointWorld[i],
                               ray.m_hitNormalWorld[i], maxDistance));
    }
    // Must come before the loop below, which keeps the first hit it meets for each body.
    std::sort(hits.begin(), hits.end(), nearerHit);
    // One hit per body, its nearest.
    auto sameBody = [](const RayHit& x, const RayHit& y) { return x.body == y.body; };
    std::vector<RayHit> unique;
    for (const RayHit& hit : hits) {
        // Hits on one body need not be neighbours after the sort, so each is checked against all
        // those kept: A at 2, B at 3, A at 5 gives A at 2, B at 3. The cost grows with the square
        // of the hits.
        bool seen = std::any_of(unique.begin(), unique.end(), [&](const RayHit& kept) { return sameBody(kept, hit); });
        if (!seen) unique.push_back(hit);
    }
    return unique;
}

}  // namespace engine
