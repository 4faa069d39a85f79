// Cutting a mesh in two along x = 0 (for the split deformation).
#pragma once

#include "platform/render/Render.h"

namespace engine {

struct CutMesh {
    MeshData mesh;
    std::vector<float> sides;  // per vertex: -1 for the half at x < 0, +1 for the other
};

CutMesh cutAtPlaneX(const MeshData& mesh);

}  // namespace engine
