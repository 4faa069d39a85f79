// The named deformations of blend shape 0. Each moves a point of the unit mesh; normals follow
// through the inverse transpose of the deformation's Jacobian, measured numerically, so flat
// faces stay flat and round ones stay smooth whatever the deformation does.
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshSplit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kBottom = -0.5f;  // squash, stretch and bend keep the bottom where it stands

glm::vec3 squash(glm::vec3 p) {
    const float bulge = 1.28f + 0.2f * std::max(0.0f, 1.0f - 4.0f * p.y * p.y);
    return {p.x * bulge, kBottom + (p.y - kBottom) * 0.5f, p.z * bulge};
}

glm::vec3 stretch(glm::vec3 p) { return {p.x * 0.78f, kBottom + (p.y - kBottom) * 1.6f, p.z * 0.78f}; }

glm::vec3 pressIn(glm::vec3 p) {
    const float spread = std::exp(-(p.x * p.x + p.z * p.z) / 0.06f);
    const float t = std::clamp(p.y - kBottom, 0.0f, 1.0f);
    const float upper = t * t * (3.0f - 2.0f * t);
    return {p.x, p.y - 0.34f * spread * upper, p.z};
}

glm::vec3 bend(glm::vec3 p) {
    constexpr float kCurvature = 1.4f;  // radians of bend over one unit of height
    const float radius = 1.0f / kCurvature;
    const float angle = kCurvature * (p.y - kBottom);
    return {radius - (radius - p.x) * std::cos(angle), kBottom + (radius - p.x) * std::sin(angle), p.z};
}

// Each half tips outwards about its bottom outer edge and slides away from the cut.
glm::vec3 split(glm::vec3 p, float side) {
    const float angle = -side * 0.42f;  // radians; negative turns the right half clockwise
    const glm::vec2 pivot(side * 0.5f, kBottom);
    const glm::vec2 d(p.x - pivot.x, p.y - pivot.y);
    const float c = std::cos(angle), s = std::sin(angle);
    return {pivot.x + c * d.x - s * d.y + side * 0.12f, pivot.y + s * d.x + c * d.y, p.z};
}

glm::vec3 deformPoint(Deformation deformation, glm::vec3 p, float side) {
    switch (deformation) {
        case Deformation::None: return p;
        case Deformation::Squash: return squash(p);
        case Deformation::Split: return split(p, side);
        case Deformation::PressIn: return pressIn(p);
        case Deformation::Stretch: return stretch(p);
        case Deformation::Bend: return bend(p);
        case Deformation::Pop: return p * 1.5f;  // blendFactor() turns this into swell and shrink
    }
    return p;
}

glm::vec3 deformNormal(Deformation deformation, glm::vec3 p, glm::vec3 normal, float side) {
    constexpr float kStep = 1e-3f;
    glm::mat3 jacobian;
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 offset(0.0f);
        offset[axis] = kStep;
        jacobian[axis] =
            (deformPoint(deformation, p + offset, side) - deformPoint(deformation, p - offset, side)) / (2.0f * kStep);
    }
    const glm::vec3 n = glm::transpose(glm::inverse(jacobian)) * normal;
    const float length = glm::length(n);
    return length > 1e-8f ? n / length : normal;
}

}  // namespace

BlendMesh makeBlendMesh(const MeshData& mesh, Deformation deformation) {
    BlendMesh blend;
    std::vector<float> sides;
    if (deformation == Deformation::Split) {
        CutMesh cut = cutAtPlaneX(mesh);
        blend.base = std::move(cut.mesh);
        sides = std::move(cut.sides);
    } else {
        blend.base = mesh;
        sides.assign(mesh.vertices.size(), 1.0f);
    }
    blend.target = blend.base;
    for (std::size_t i = 0; i < blend.target.vertices.size(); ++i) {
        MeshVertex& v = blend.target.vertices[i];
        const glm::vec3 p = blend.base.vertices[i].position;
        v.position = deformPoint(deformation, p, sides[i]);
        v.normal = deformNormal(deformation, p, blend.base.vertices[i].normal, sides[i]);
    }
    computeBounds(blend.target);
    return blend;
}

float blendFactor(Deformation deformation, float weight) {
    const float w = std::clamp(weight, 0.0f, 100.0f) / 100.0f;
    if (deformation != Deformation::Pop) return w;
    // The pop target is 1.5x the size: swell to it by 0.6, then run past the base to 5% size.
    constexpr float kPeak = 0.6f, kShrunk = -1.9f;
    if (w <= kPeak) {
        const float t = w / kPeak;
        return t * (2.0f - t);
    }
    const float t = (w - kPeak) / (1.0f - kPeak);
    return 1.0f + (kShrunk - 1.0f) * t * t;
}

}  // namespace engine
