// Small helpers shared by the shape generators: appending vertices and triangles, bounds.
#pragma once

#include "platform/render/Render.h"

namespace engine {

inline constexpr float kPi = 3.14159265358979f;

inline std::uint32_t addVertex(MeshData& mesh, const glm::vec3& position, const glm::vec3& normal) {
    mesh.vertices.push_back({position, glm::normalize(normal)});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

inline void addTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A grid of (columns+1) x (rows+1) vertices starting at `first`, row by row, as triangles.
// Each triangle is wound to face along its vertex normals; zero-area ones (at poles) are left out.
void addGridTriangles(MeshData& mesh, std::uint32_t first, int columns, int rows);

void computeBounds(MeshData& mesh);

MeshData makeBox(int segments, float bevel, int flatCells);  // flatCells: across a rounded box's flat faces
MeshData makeSphere(int segments);
MeshData makeCylinder(int segments);
MeshData makeCone(int segments);
MeshData makeCapsule(int segments);
MeshData makeTorus(int segments, float tube);
MeshData makePlane(int segments);
MeshData makePrism(int sides);

}  // namespace engine
