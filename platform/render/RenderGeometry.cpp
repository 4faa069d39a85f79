// Contact shadows and sprite quads. Each shape is treated as a box core grown by an ellipsoid
// (a sphere is all ellipsoid, a cube all box, a capsule a segment grown by a ball), which gives
// exact lowest points for the unrotated cases and close ones under any rotation or scale.
#include "platform/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct ShapeParts {
    glm::vec3 core;       // half extents of the box part
    glm::vec3 ellipsoid;  // radii of the round part
};

ShapeParts shapeParts(MeshShape shape, float bevel, const glm::vec3& half) {
    switch (shape) {
        case MeshShape::Cube:
        case MeshShape::Plane: return {half, glm::vec3(0.0f)};
        case MeshShape::RoundedBox: {
            const float radius = bevel > 0.0f ? std::min(bevel, 0.5f) : 0.1f;
            const glm::vec3 round = glm::min(half, glm::vec3(radius));
            return {half - round, round};
        }
        case MeshShape::Sphere: return {glm::vec3(0.0f), half};
        case MeshShape::Capsule: {
            const float cap = std::min(half.x, half.y);
            return {{0.0f, half.y - cap, 0.0f}, {half.x, cap, half.z}};
        }
        case MeshShape::Cylinder:
        case MeshShape::Prism:  // its corners touch the cylinder round it: close enough for a shadow
        case MeshShape::Cone:
        case MeshShape::Torus: return {{0.0f, half.y, 0.0f}, {half.x, 0.0f, half.z}};
    }
    return {half, glm::vec3(0.0f)};
}

// How far the shape reaches from its centre along world direction `dir` (a support function).
float reach(const ShapeParts& parts, const glm::mat3& linear, const glm::vec3& dir) {
    const glm::vec3 local = glm::transpose(linear) * dir;  // dir seen in the shape's own axes
    const glm::vec3 boxPart = glm::abs(local) * parts.core;
    const glm::vec3 roundPart = local * parts.ellipsoid;
    return boxPart.x + boxPart.y + boxPart.z + glm::length(roundPart);
}

bool isBoxy(MeshShape shape) {
    return shape == MeshShape::Cube || shape == MeshShape::RoundedBox || shape == MeshShape::Plane;
}

}  // namespace

float lowestPoint(MeshShape shape, float bevel, const glm::mat4& model, const glm::vec3& boundsMin,
                  const glm::vec3& boundsMax) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(0.5f * (boundsMin + boundsMax), 1.0f));
    const ShapeParts parts = shapeParts(shape, bevel, 0.5f * (boundsMax - boundsMin));
    return centre.y - reach(parts, glm::mat3(model), {0.0f, 1.0f, 0.0f});
}

std::optional<ShadowQuad> contactShadow(const MeshDraw& draw, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                                        const Shadows& shadows, const glm::vec3& keyDirection) {
    const glm::mat3 linear(draw.model);
    const glm::vec3 half = 0.5f * (boundsMax - boundsMin);
    const glm::vec3 centre = glm::vec3(draw.model * glm::vec4(0.5f * (boundsMin + boundsMax), 1.0f));
    const float bottom = lowestPoint(draw.mesh.shape, draw.mesh.bevel, draw.model, boundsMin, boundsMax);

    // The footprint's two half axes on the ground. An upright box keeps its rectangle; anything
    // else uses the ellipse that its bounding ellipsoid casts straight down.
    glm::vec2 axisU, axisV;
    float roundness = 1.0f;
    const glm::vec3 upAxis = linear[1];
    const float upLength = glm::length(upAxis);
    if (isBoxy(draw.mesh.shape) && upLength > 1e-6f && upAxis.y / upLength > 0.97f) {
        const glm::vec3 u = linear[0] * half.x, v = linear[2] * half.z;
        axisU = {u.x, u.z};
        axisV = {v.x, v.z};
        roundness = 0.0f;
    } else {
        // Rows x and z of linear * diag(half): the ground-plane image of the unit ball.
        const glm::vec3 rowX = glm::vec3(linear[0].x, linear[1].x, linear[2].x) * half;
        const glm::vec3 rowZ = glm::vec3(linear[0].z, linear[1].z, linear[2].z) * half;
        const float a = glm::dot(rowX, rowX), b = glm::dot(rowX, rowZ), d = glm::dot(rowZ, rowZ);
        const float mid = 0.5f * (a + d);
        const float spread = std::sqrt(std::max(0.0f, 0.25f * (a - d) * (a - d) + b * b));
        const float major = mid + spread, minor = std::max(0.0f, mid - spread);
        glm::vec2 dir = std::abs(b) > 1e-9f ? glm::vec2(b, major - a) : (a >= d ? glm::vec2(1, 0) : glm::vec2(0, 1));
        dir = glm::normalize(dir);
        axisU = dir * std::sqrt(major);
        axisV = glm::vec2(-dir.y, dir.x) * std::sqrt(minor);
    }
    const float radius = std::max(glm::length(axisU), glm::length(axisV));
    if (radius < 1e-5f) return std::nullopt;

    float groundY = bottom, height = 0.0f;
    if (shadows.floorY) {
        groundY = *shadows.floorY;
        height = std::max(0.0f, bottom - groundY);
    }
    const float rise = height / (2.0f * radius);
    const float fade = 1.0f - std::clamp(rise, 0.0f, 1.0f);
    const float opacity = shadows.opacity * fade * fade * std::clamp(draw.material.color.a, 0.0f, 1.0f);
    if (opacity < 1e-3f) return std::nullopt;

    // Higher objects cast wider, softer shadows, pushed a little away from the key light.
    const float softness = std::clamp(rise * 1.5f, 0.0f, 1.0f);
    const float grow = 1.2f + 0.35f * softness;
    const glm::vec3 light = glm::normalize(keyDirection);
    const glm::vec2 away = -glm::vec2(light.x, light.z) / std::max(light.y, 0.3f);
    const glm::vec2 middle = glm::vec2(centre.x, centre.z) + away * (0.06f * radius + 0.35f * height);

    ShadowQuad quad{};
    const glm::vec2 u = axisU * grow * kShadowQuadExtent, v = axisV * grow * kShadowQuadExtent;
    const glm::vec2 corners[4] = {middle - u - v, middle + u - v, middle + u + v, middle - u + v};
    for (int i = 0; i < 4; ++i) quad.corners[i] = {corners[i].x, groundY, corners[i].y};
    quad.opacity = opacity;
    quad.roundness = roundness;
    quad.softness = softness;
    return quad;
}

void appendSpriteQuad(const ParticleSprite& sprite, const glm::vec3& right, const glm::vec3& up,
                      std::vector<SpriteVertex>* out) {
    const float half = 0.5f * sprite.size;
    const float width = std::max(std::abs(sprite.flip), 0.12f);  // a tumbling flake seen edge-on
    const float shade = 0.72f + 0.28f * std::abs(sprite.flip);
    // Droplets are round beads with a highlight that must stay at the top left.
    const float rotation = sprite.shape == SpriteShape::Droplet ? 0.0f : sprite.rotation;
    const float c = std::cos(rotation), s = std::sin(rotation);
    const glm::vec3 axisX = (right * c + up * s) * (half * width);
    const glm::vec3 axisY = (up * c - right * s) * half;
    const glm::vec3 params(float(sprite.shape), sprite.additive ? 1.0f : 0.0f, shade);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& corner : corners) {
        out->push_back({sprite.position + axisX * corner.x + axisY * corner.y, corner, sprite.color, params});
    }
}

int segmentsForRadius(float pixels) {
    // A regular polygon of n sides strays r (1 - cos(pi / n)) inside its circle. Few steps, so
    // objects of about one size share one mesh.
    constexpr float kPi = 3.14159265358979f;
    for (int n : {kFewestSegments, 24, 32})
        if (pixels * (1.0f - std::cos(kPi / float(n))) <= 0.5f) return n;
    return 48;
}

MeshKey detailFor(const MeshDraw& draw, const ViewCamera& camera, int viewportHeight) {
    MeshKey key = draw.mesh;
    const MeshShape shape = key.shape;
    const bool round = shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Cone ||
                       shape == MeshShape::Capsule || shape == MeshShape::Torus;
    if (!round || key.segments != 0) return key;
    // Every shape fits the unit box: half its widest axis bounds its outline, and a
    // deformation bulges it by half again at most.
    float radius = 0.5f * std::max({glm::length(glm::vec3(draw.model[0])), glm::length(glm::vec3(draw.model[1])),
                                    glm::length(glm::vec3(draw.model[2]))});
    if (draw.deformation != Deformation::None) radius *= 1.5f;
    const glm::mat4& p = camera.projection;
    float pixels = radius * p[1][1] * 0.5f * float(viewportHeight);
    if (p[3][3] == 0.0f) {  // perspective: the nearest point of the object sets its size
        const float nearest = -(camera.view * draw.model[3]).z - radius;
        if (nearest <= 1e-3f) return key;  // at or around the eye: full detail
        pixels /= nearest;
    }
    const int segments = segmentsForRadius(pixels);
    if (segments < 48) key.segments = segments;  // 48 is the default: that key stays as it was
    return key;
}

}  // namespace engine
