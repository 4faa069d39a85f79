// Procedural shapes, unit sized around the origin. Round shapes are surfaces of revolution built
// from a profile; boxes are six subdivided faces, optionally rounded by pushing each vertex out
// from an inner box by the bevel radius (which also gives the bevel its smooth normals).
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One point of a revolved outline: radius from the y axis, height, and the outline's normal.
struct ProfilePoint {
    float radius, y, normalRadius, normalY;
};

void addRevolved(MeshData& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const ProfilePoint& point : profile) {
        for (int i = 0; i <= segments; ++i) {
            // The seam column repeats the first one exactly, so both ends share positions.
            const float angle = (i == segments ? 0.0f : 2.0f * kPi * float(i) / float(segments));
            const float c = std::cos(angle), s = std::sin(angle);
            addVertex(mesh, {point.radius * c, point.y, -point.radius * s},
                      {point.normalRadius * c, point.normalY, -point.normalRadius * s});
        }
    }
    addGridTriangles(mesh, first, segments, int(profile.size()) - 1);
}

// A flat disc at height y facing up (+1) or down (-1), with rings so that deformations bend it.
void addDisc(MeshData& mesh, float y, float facing, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) profile.push_back({0.5f * float(k) / float(rings), y, 0.0f, facing});
    addRevolved(mesh, profile, segments);
}

// Box face coordinates along one axis: flat cells in the middle and, with a bevel, cells whose
// spacing gives equal angles around the rounded edge (tan of the angle from the inner box).
std::vector<float> boxCoordinates(int flatCells, int bevelCells, float bevel) {
    std::vector<float> lower;
    const float inner = 0.5f - bevel;
    if (bevel > 0.0f) {
        for (int i = bevelCells; i >= 1; --i)
            lower.push_back(-inner - bevel * std::tan(0.25f * kPi * float(i) / float(bevelCells)));
    }
    std::vector<float> coords = lower;
    for (int i = 0; i <= flatCells; ++i) coords.push_back(-inner + 2.0f * inner * float(i) / float(flatCells));
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) coords.push_back(-*it);
    return coords;
}

}  // namespace

MeshData makeBox(int segments, float bevel, int flatCells) {
    struct Face {
        glm::vec3 normal, u, v;
    };  // cross(u, v) == normal, so grids wind outwards
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const bool rounded = bevel > 0.0f;
    const std::vector<float> coords = rounded ? boxCoordinates(flatCells, segments, bevel) : boxCoordinates(segments, 0, 0.0f);
    const int cells = int(coords.size()) - 1;
    const glm::vec3 inner(0.5f - bevel);

    MeshData mesh;
    for (const Face& face : faces) {
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (float cv : coords) {
            for (float cu : coords) {
                glm::vec3 position = face.normal * 0.5f + face.u * cu + face.v * cv;
                glm::vec3 normal = face.normal;
                if (rounded) {
                    const glm::vec3 core = glm::clamp(position, -inner, inner);
                    normal = glm::normalize(position - core);
                    position = core + normal * bevel;
                }
                addVertex(mesh, position, normal);
            }
        }
        addGridTriangles(mesh, first, cells, cells);
    }
    return mesh;
}

MeshData makeSphere(int segments) {
    const int rings = std::max(2, segments / 2);
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {
        const float polar = kPi * float(j) / float(rings);  // 0 at the bottom pole
        profile.push_back({0.5f * std::sin(polar), -0.5f * std::cos(polar), std::sin(polar), -std::cos(polar)});
    }
    MeshData mesh;
    addRevolved(mesh, profile, segments);
    return mesh;
}

MeshData makeCylinder(int segments) {
    constexpr int kRows = 4;  // side rows, so that bends and squashes curve the wall
    std::vector<ProfilePoint> side;
    for (int j = 0; j <= kRows; ++j) side.push_back({0.5f, -0.5f + float(j) / kRows, 1.0f, 0.0f});
    MeshData mesh;
    addRevolved(mesh, side, segments);
    addDisc(mesh, 0.5f, 1.0f, segments, 3);
    addDisc(mesh, -0.5f, -1.0f, segments, 3);
    return mesh;
}

MeshData makeCone(int segments) {
    constexpr int kRows = 6;
    // The side's normal leans up by radius / height = 0.5.
    const float length = std::sqrt(1.0f + 0.25f);
    std::vector<ProfilePoint> side;
    for (int j = 0; j <= kRows; ++j) {
        const float t = float(j) / kRows;
        side.push_back({0.5f * (1.0f - t), -0.5f + t, 1.0f / length, 0.5f / length});
    }
    MeshData mesh;
    addRevolved(mesh, side, segments);
    addDisc(mesh, -0.5f, -1.0f, segments, 3);
    return mesh;
}

MeshData makeCapsule(int segments) {
    constexpr float kRadius = 0.25f;
    const int capRings = std::max(2, segments / 4);
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= capRings; ++j) {  // bottom half sphere, pole first
        const float polar = 0.5f * kPi * float(j) / float(capRings);
        profile.push_back({kRadius * std::sin(polar), -0.25f - kRadius * std::cos(polar), std::sin(polar), -std::cos(polar)});
    }
    for (int j = 1; j <= 3; ++j) profile.push_back({kRadius, -0.25f + 0.5f * float(j) / 4.0f, 1, 0});
    for (int j = 0; j <= capRings; ++j) {  // top half sphere, equator first
        const float polar = 0.5f * kPi * float(j) / float(capRings);
        profile.push_back({kRadius * std::cos(polar), 0.25f + kRadius * std::sin(polar), std::cos(polar), std::sin(polar)});
    }
    MeshData mesh;
    addRevolved(mesh, profile, segments);
    return mesh;
}

MeshData makeTorus(int segments, float tube) {
    const float ring = 0.5f - tube;  // distance from the axis to the tube's centre
    const int tubeSegments = std::max(8, segments / 2);
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= tubeSegments; ++k) {
        const float angle = (k == tubeSegments ? 0.0f : 2.0f * kPi * float(k) / float(tubeSegments));
        profile.push_back({ring + tube * std::cos(angle), tube * std::sin(angle), std::cos(angle), std::sin(angle)});
    }
    MeshData mesh;
    addRevolved(mesh, profile, segments);
    return mesh;
}

MeshData makePlane(int segments) {
    MeshData mesh;
    for (int j = 0; j <= segments; ++j)
        for (int i = 0; i <= segments; ++i)
            addVertex(mesh, {-0.5f + float(i) / segments, 0.0f, 0.5f - float(j) / segments}, {0, 1, 0});
    addGridTriangles(mesh, 0, segments, segments);
    return mesh;
}

// Flat sides between corners at the cylinder's own angles (corner 0 on +x), so the caps are the
// cylinder's discs at `sides` segments; each side keeps its own vertices for its flat normal.
MeshData makePrism(int sides) {
    constexpr int kRows = 4;  // as the cylinder's wall, so that deformations curve the sides
    MeshData mesh;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * kPi * float(i) / float(sides), a1 = 2.0f * kPi * float(i + 1) / float(sides);
        const glm::vec3 c0(0.5f * std::cos(a0), 0.0f, -0.5f * std::sin(a0));
        const glm::vec3 c1(0.5f * std::cos(a1), 0.0f, -0.5f * std::sin(a1));
        const float mid = 0.5f * (a0 + a1);
        const glm::vec3 normal(std::cos(mid), 0.0f, -std::sin(mid));
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int j = 0; j <= kRows; ++j) {
            const glm::vec3 up(0.0f, -0.5f + float(j) / kRows, 0.0f);
            addVertex(mesh, c0 + up, normal);
            addVertex(mesh, c1 + up, normal);
        }
        addGridTriangles(mesh, first, 1, kRows);
    }
    addDisc(mesh, 0.5f, 1.0f, sides, 3);
    addDisc(mesh, -0.5f, -1.0f, sides, 3);
    return mesh;
}

}  // namespace engine
