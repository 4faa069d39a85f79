// Mesh keys, shape names and the entry point that picks a generator with its defaults.
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace engine {

namespace {

// Corrects the winding against the normals the vertices already carry, so positions and normals
// must both be in the mesh before this runs.
void addFacingTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const MeshVertex& va = mesh.vertices[a];
    const MeshVertex& vb = mesh.vertices[b];
    const MeshVertex& vc = mesh.vertices[c];
    const glm::vec3 faceNormal = glm::cross(vb.position - va.position, vc.position - va.position);
    // The squared length of the cross product is the square of twice the area. The small
    // threshold, rather than zero, also drops slivers at poles whose computed radius is not
    // exactly 0.
    if (glm::dot(faceNormal, faceNormal) < 1e-14f) return;
    // Swapping two corners reverses the winding without moving a vertex.
    if (glm::dot(faceNormal, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
    addTriangle(mesh, a, b, c);
}

// Zero or a negative count asks for the default, and a positive one is only raised to the minimum:
// for the sphere 0 gives 48, 2 gives 4 and 200 stays 200.
int pickSegments(const MeshKey& key, int fallback, int minimum) {
    return key.segments > 0 ? std::max(key.segments, minimum) : fallback;
}

}  // namespace

void addGridTriangles(MeshData& mesh, std::uint32_t first, int columns, int rows) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // With first 0 and 4 columns the stride is 5, so cell i = 2, j = 1 has a = 7, b = 8, c
            // = 13, d = 12, and its two triangles share the diagonal 7-13.
            const std::uint32_t a = first + std::uint32_t(j) * stride + std::uint32_t(i);
            const std::uint32_t b = a + 1, c = a + stride + 1, d = a + stride;
            addFacingTriangle(mesh, a, b, c);
            addFacingTriangle(mesh, a, c, d);
        }
    }
}

void computeBounds(MeshData& mesh) {
    if (mesh.vertices.empty()) {
        mesh.boundsMin = mesh.boundsMax = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh does not reach it.
    mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
    for (const MeshVertex& v : mesh.vertices) {
        mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
        mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
    }
}

// `bends` changes only the two box shapes, whose flat faces need inner vertices to curve; a cube
// without it ignores key.segments and gets one cell per face.
MeshData generateMesh(const MeshKey& key, bool bends) {
    MeshData mesh;
    switch (key.shape) {
        case MeshShape::Cube: mesh = makeBox(bends ? pickSegments(key, 4, 1) : 1, 0.0f, 1); break;
        case MeshShape::RoundedBox: {
            // At the cap of 0.5 the inner box shrinks to a point. The segments here count cells
            // across the bevel, not the flat faces.
            const float bevel = key.bevel > 0.0f ? std::min(key.bevel, 0.5f) : 0.1f;
            mesh = makeBox(pickSegments(key, 3, 1), bevel, bends ? 4 : 1);
            break;
        }
        // Round shapes by default: 48 segments keep the outline of one that half fills a
        // 1080-wide screen within a pixel of a true circle (32 left visible corners).
        case MeshShape::Sphere: mesh = makeSphere(pickSegments(key, 48, 4)); break;
        case MeshShape::Cylinder: mesh = makeCylinder(pickSegments(key, 48, 3)); break;
        case MeshShape::Cone: mesh = makeCone(pickSegments(key, 48, 3)); break;
        case MeshShape::Capsule: mesh = makeCapsule(pickSegments(key, 48, 4)); break;
        case MeshShape::Torus: {
            // Here the bevel is the tube's radius. At the cap of 0.25 the ring radius, 0.5 - tube,
            // is also 0.25, so the hole just closes.
            const float tube = key.bevel > 0.0f ? std::min(key.bevel, 0.25f) : 0.15f;
            mesh = makeTorus(pickSegments(key, 48, 3), tube);
            break;
        }
        case MeshShape::Plane: mesh = makePlane(pickSegments(key, 4, 1)); break;
        case MeshShape::Prism: mesh = makePrism(pickSegments(key, 6, 3)); break;
    }
    // The generators fill only vertices and indices, so the bounds are measured here for every
    // shape.
    computeBounds(mesh);
    return mesh;
}

// Mixes the fields as requested, before defaults and limits are applied.
std::size_t MeshKeyHash::operator()(const MeshKey& key) const {
    std::size_t h = std::hash<int>()(int(key.shape));
    h = h * 31 + std::hash<int>()(key.segments);
    h = h * 31 + std::hash<float>()(key.bevel);
    return h;
}

namespace {

// An exact, case-sensitive search; `out` is left untouched when the name is not found.
template <typename Enum, std::size_t N>
bool lookUp(const std::pair<const char*, Enum> (&table)[N], std::string_view name, Enum* out) {
    for (const auto& [text, value] : table) {
        if (name == text) {
            *out = value;
            return true;
        }
    }
    return false;
}

const std::pair<const char*, Deformation> kDeformationNames[] = {
    {"none", Deformation::None},       {"squash", Deformation::Squash},   {"split", Deformation::Split},
    {"pressin", Deformation::PressIn}, {"stretch", Deformation::Stretch}, {"bend", Deformation::Bend},
    {"pop", Deformation::Pop},
};

const std::pair<const char*, MeshShape> kShapeNames[] = {
    {"cube", MeshShape::Cube},     {"roundedbox", MeshShape::RoundedBox},
    {"sphere", MeshShape::Sphere}, {"cylinder", MeshShape::Cylinder},
    {"cone", MeshShape::Cone},     {"capsule", MeshShape::Capsule},
    {"torus", MeshShape::Torus},   {"plane", MeshShape::Plane},
    {"prism", MeshShape::Prism},
};

// Two names may share a kind: "splash" and "spray" both give Splash.
const std::pair<const char*, ParticleKind> kParticleNames[] = {
    {"confetti", ParticleKind::Confetti}, {"splash", ParticleKind::Splash},       {"spray", ParticleKind::Splash},
    {"sparkle", ParticleKind::Sparkle},   {"explosion", ParticleKind::Explosion}, {"glitter", ParticleKind::Glitter},
    {"puff", ParticleKind::Puff},
};

}  // namespace

bool deformationFromName(std::string_view name, Deformation* out) { return lookUp(kDeformationNames, name, out); }
bool meshShapeFromName(std::string_view name, MeshShape* out) { return lookUp(kShapeNames, name, out); }
bool particleKindFromName(std::string_view name, ParticleKind* out) { return lookUp(kParticleNames, name, out); }

// Reads the same table backwards; the returned text is a string literal, so it stays valid and
// must not be freed.
const char* deformationName(Deformation deformation) {
    for (const auto& [text, value] : kDeformationNames)
        if (value == deformation) return text;
    return "none";
}

}  // namespace engine
