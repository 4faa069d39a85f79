// Collider shapes: validation of sizes and the Bullet shape for each kind.

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

using namespace physics;

namespace {

// Smaller than this a shape is numerically meaningless; bad sizes are clamped up to it.
constexpr float kMinSize = 0.001f;
// Bullet's default margin, shrunk for thin shapes so it never eats a shape's whole extent.
constexpr float kDefaultMargin = 0.04f;

// The finite test is needed for infinity, which would pass the comparison alone.
bool validLength(float value) { return std::isfinite(value) && value >= kMinSize; }

// Returns a valid length untouched; anything else, infinity included, is reported under the body's
// user id and becomes kMinSize.
float fixLength(float value, uint64_t userId, const char* what) {
    if (validLength(value)) return value;
    char message[128];
    std::snprintf(message, sizeof message, "%s %g is not a positive size; using %g", what, double(value), double(kMinSize));
    reportBadData(userId, message);
    return kMinSize;
}

// The thinnest half extent decides. At 0.05 the margin is 0.01; from 0.2 upwards it stays at the
// default 0.04.
float marginFor(glm::vec3 halfExtents) {
    float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    return std::min(kDefaultMargin, 0.2f * smallest);
}

std::unique_ptr<btCollisionShape> makeCore(const ShapeDesc& shape) {
    switch (shape.kind) {
        case ShapeKind::Box: {
            glm::vec3 half = 0.5f * shape.size;
            auto box = std::make_unique<btBoxShape>(toBullet(half));
            box->setMargin(marginFor(half));
            return box;
        }
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(shape.radius);
        // Height 2 with radius 0.5 leaves 1 between the centres. A height below the diameter
        // clamps to 0, which makes a sphere of that radius, taller than the height asked for.
        case ShapeKind::Capsule: {
            // Bullet's height is the distance between the cap centres; ours is tip to tip.
            float between = std::max(0.0f, shape.height - 2.0f * shape.radius);
            return std::make_unique<btCapsuleShape>(shape.radius, between);
        }
        case ShapeKind::Cylinder: {
            // Bullet takes half extents here, with the cylinder's axis along y.
            glm::vec3 half{shape.radius, 0.5f * shape.height, shape.radius};
            auto cylinder = std::make_unique<btCylinderShape>(toBullet(half));
            cylinder->setMargin(marginFor(half));
            return cylinder;
        }
    }
    // Reached only by a value outside the enum's cases; the sphere keeps the result non-null for
    // callers.
    PHYSICS_ASSERT(false, "Unknown shape kind.");
    return std::make_unique<btSphereShape>(shape.radius);
}

}  // namespace

// Checks only the measures the shape's kind uses; the others are copied as they came.
ShapeDesc physics::sanitizeShape(const ShapeDesc& shape, uint64_t userId) {
    ShapeDesc fixed = shape;
    switch (shape.kind) {
        case ShapeKind::Box:
            fixed.size.x = fixLength(shape.size.x, userId, "box size x");
            fixed.size.y = fixLength(shape.size.y, userId, "box size y");
            fixed.size.z = fixLength(shape.size.z, userId, "box size z");
            break;
        case ShapeKind::Sphere: fixed.radius = fixLength(shape.radius, userId, "sphere radius"); break;
        case ShapeKind::Capsule:
        case ShapeKind::Cylinder:
            fixed.radius = fixLength(shape.radius, userId, "radius");
            fixed.height = fixLength(shape.height, userId, "height");
            break;
    }
    // One bad component resets the whole centre, not just that axis.
    bool centerFinite = std::isfinite(shape.center.x) && std::isfinite(shape.center.y) && std::isfinite(shape.center.z);
    if (!centerFinite) {
        reportBadData(userId, "shape centre is not finite; using (0, 0, 0)");
        fixed.center = glm::vec3(0.0f);
    }
    return fixed;
}

OwnedShape physics::makeShape(const ShapeDesc& shape) {
    OwnedShape owned;
    owned.core = makeCore(shape);
    // Bullet's primitives are centred on their own origin, so an offset needs a compound around
    // the core; a centred shape does without that extra layer.
    if (shape.center != glm::vec3(0.0f)) {
        // No bounding-volume tree, and room for one child, since there is only ever one.
        owned.compound = std::make_unique<btCompoundShape>(false, 1);
        btTransform offset(btQuaternion::getIdentity(), toBullet(shape.center));
        // The compound keeps a plain pointer to the core, so the core must outlive it. Moving the
        // OwnedShape is fine, as the core's heap address stays the same.
        owned.compound->addChildShape(offset, owned.core.get());
    }
    return owned;
}

}  // namespace engine
