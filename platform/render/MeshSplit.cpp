// Cutting a mesh along the plane x = 0 so that its two halves can move apart. Triangles that
// cross the plane are clipped into a piece for each side; vertices on the plane are duplicated,
// one copy per side, so the halves share no vertex.
#include "platform/render/MeshSplit.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace engine {

namespace {

constexpr std::uint32_t kNone = 0xffffffffu;
constexpr float kOnPlane = 1e-6f;

int sideOf(float x) { return x > kOnPlane ? 1 : (x < -kOnPlane ? -1 : 0); }

// A point of a clipped polygon: an original vertex, or where the edge a-b crosses x = 0.
struct CutPoint {
    std::uint32_t a, b;
};

class Cutter {
public:
    explicit Cutter(const MeshData& source) : in(source) {}

    void addPiece(const std::vector<CutPoint>& polygon, int side) {
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
            out.mesh.indices.push_back(vertexFor(polygon[0], side));
            out.mesh.indices.push_back(vertexFor(polygon[i], side));
            out.mesh.indices.push_back(vertexFor(polygon[i + 1], side));
        }
    }

    CutMesh out;

private:
    std::uint32_t vertexFor(CutPoint point, int side) {
        if (point.b != kNone && point.a > point.b) std::swap(point.a, point.b);
        const auto key = std::make_tuple(point.a, point.b, side);
        const auto found = made.find(key);
        if (found != made.end()) return found->second;
        MeshVertex vertex = in.vertices[point.a];
        if (point.b != kNone) {
            const MeshVertex& other = in.vertices[point.b];
            const float t = vertex.position.x / (vertex.position.x - other.position.x);
            vertex.position = glm::mix(vertex.position, other.position, t);
            vertex.position.x = 0.0f;
            vertex.normal = glm::normalize(glm::mix(vertex.normal, other.normal, t));
        }
        out.mesh.vertices.push_back(vertex);
        out.sides.push_back(float(side));
        const auto index = static_cast<std::uint32_t>(out.mesh.vertices.size() - 1);
        made.emplace(key, index);
        return index;
    }

    const MeshData& in;
    std::map<std::tuple<std::uint32_t, std::uint32_t, int>, std::uint32_t> made;
};

// The part of a triangle on one side of the plane (points on the plane count as inside).
std::vector<CutPoint> clipTriangle(const MeshData& mesh, const std::uint32_t* corners, int side) {
    std::vector<CutPoint> polygon;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t p = corners[i], q = corners[(i + 1) % 3];
        const int sp = sideOf(mesh.vertices[p].position.x), sq = sideOf(mesh.vertices[q].position.x);
        if (sp * side >= 0) polygon.push_back({p, kNone});
        if (sp * sq < 0) polygon.push_back({p, q});
    }
    return polygon;
}

}  // namespace

CutMesh cutAtPlaneX(const MeshData& mesh) {
    Cutter cutter(mesh);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t* corners = &mesh.indices[t];
        int lowest = 1, highest = -1;
        for (int i = 0; i < 3; ++i) {
            const int side = sideOf(mesh.vertices[corners[i]].position.x);
            lowest = std::min(lowest, side);
            highest = std::max(highest, side);
        }
        if (lowest >= 0) {
            cutter.addPiece(clipTriangle(mesh, corners, 1), 1);  // all right, or lying on the plane
        } else if (highest <= 0) {
            cutter.addPiece(clipTriangle(mesh, corners, -1), -1);
        } else {
            cutter.addPiece(clipTriangle(mesh, corners, 1), 1);
            cutter.addPiece(clipTriangle(mesh, corners, -1), -1);
        }
    }
    cutter.out.mesh.boundsMin = mesh.boundsMin;
    cutter.out.mesh.boundsMax = mesh.boundsMax;
    return cutter.out;
}

}  // namespace engine
