// Sphere-box pairs: Bullet sends them through its general convex test (GJK), which costs as much
// for a ball a few centimetres from a wall as for one touching it. A pile of balls in a tray keeps
// dozens of such pairs a step whose boxes merely overlap in the broadphase, and the test finds
// nothing in them. Here a pair whose manifold is empty and whose shapes are clearly further apart
// than the contact-breaking distance skips the general test: that test would add no point (Bullet
// drops any point beyond that distance, and GJK's distance is never below the true one by more
// than float noise, far under kApartSlack), and with no point there is nothing to refresh. Every
// other pair runs Bullet's own code, so every step gives the very bits it gave before.

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

namespace engine {

using namespace physics;

namespace {

// Metres beyond the contact-breaking distance a pair must be to skip the test.
constexpr btScalar kApartSlack = 0.001f;

// The gap between the sphere's surface and the box's (margins included), from the box's frame.
btScalar sphereBoxGap(const btCollisionObjectWrapper& sphereWrap, const btCollisionObjectWrapper& boxWrap) {
    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap.getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap.getCollisionShape());
    const btVector3 centre = boxWrap.getWorldTransform().invXform(sphereWrap.getWorldTransform().getOrigin());
    const btVector3& half = box->getHalfExtentsWithoutMargin();
    const btVector3 outside(std::max(std::fabs(centre.x()) - half.x(), btScalar(0)),
                            std::max(std::fabs(centre.y()) - half.y(), btScalar(0)),
                            std::max(std::fabs(centre.z()) - half.z(), btScalar(0)));
    return outside.length() - sphere->getRadius() - box->getMargin();
}

class SphereBoxAlgorithm final : public btConvexConvexAlgorithm {
public:
    using btConvexConvexAlgorithm::btConvexConvexAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        // The manifold is made by the first test, so a new pair always runs it.
        btPersistentManifold* manifold = const_cast<btPersistentManifold*>(getManifold());
        if (manifold && manifold->getNumContacts() == 0) {
            const bool sphereFirst = body0Wrap->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
            const btScalar gap = sphereFirst ? sphereBoxGap(*body0Wrap, *body1Wrap) : sphereBoxGap(*body1Wrap, *body0Wrap);
            if (gap > manifold->getContactBreakingThreshold() + kApartSlack) {
                resultOut->setPersistentManifold(manifold);
                return;
            }
        }
        btConvexConvexAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
    }
};

// Makes SphereBoxAlgorithm with the settings of Bullet's own convex pair algorithm.
struct SphereBoxCreateFunc final : btCollisionAlgorithmCreateFunc {
    const btConvexConvexAlgorithm::CreateFunc& base;

    explicit SphereBoxCreateFunc(const btConvexConvexAlgorithm::CreateFunc& convex) : base(convex) {}

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        static_assert(sizeof(SphereBoxAlgorithm) == sizeof(btConvexConvexAlgorithm),
                      "the algorithm pool's slots are sized for Bullet's convex algorithm");
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
        return new (memory) SphereBoxAlgorithm(ci.m_manifold, ci, body0Wrap, body1Wrap, base.m_pdSolver,
                                               base.m_numPerturbationIterations, base.m_minimumPointsPerturbationThreshold);
    }
};

}  // namespace

std::unique_ptr<btCollisionAlgorithmCreateFunc> physics::useSphereBoxShortcut(btDefaultCollisionConfiguration& configuration,
                                                                              btCollisionDispatcher& dispatcher) {
    // Only when Bullet would send these pairs through its convex algorithm in the first place.
    auto* convex = dynamic_cast<btConvexConvexAlgorithm::CreateFunc*>(
        configuration.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    if (!convex || convex != configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE))
        return nullptr;
    auto create = std::make_unique<SphereBoxCreateFunc>(*convex);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, create.get());
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, create.get());
    return create;
}

}  // namespace engine
