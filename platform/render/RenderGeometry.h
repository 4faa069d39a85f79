// CPU-side geometry the renderer builds every frame: contact shadow quads under casters and
// camera-facing particle quads. Plain maths, no GL, so it can be checked on its own.
#pragma once

#include "platform/render/Render.h"

#include <optional>

namespace engine {

// A quad lying on the ground (drawn two-sided). Its corners map to footprint coordinates
// (-1.6,-1.6), (1.6,-1.6), (1.6,1.6), (-1.6,1.6): the footprint is the unit disc or box inside.
struct ShadowQuad {
    glm::vec3 corners[4];
    float opacity;    // 0..1, already faded by height and material alpha
    float roundness;  // 1 = an ellipse (round shapes or tipped boxes), 0 = a rounded box
    float softness;   // 0 touching the ground .. 1 high above it
};
inline constexpr float kShadowQuadExtent = 1.6f;

// The lowest world y of a shape with local bounds `boundsMin/Max` placed by `model`.
float lowestPoint(MeshShape shape, float bevel, const glm::mat4& model, const glm::vec3& boundsMin,
                  const glm::vec3& boundsMax);

// The contact shadow of one caster, or nothing when it is too faint to draw.
std::optional<ShadowQuad> contactShadow(const MeshDraw& draw, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                                        const Shadows& shadows, const glm::vec3& keyDirection);

// Round shapes drawn with their default detail get as many segments around as their outline
// needs at their size on screen (half a pixel from a true circle at most), from kFewestSegments
// up to the shape's default: a ball across a third of the screen keeps all 48, a small one far
// back is drawn with 16 and looks the same. Keys with segments chosen, and boxes, stay as given.
inline constexpr int kFewestSegments = 16;
int segmentsForRadius(float pixels);  // radius of the outline in drawable pixels
MeshKey detailFor(const MeshDraw& draw, const ViewCamera& camera, int viewportHeight);

struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 corner;  // -1..1 across the sprite
    glm::vec4 color;
    glm::vec3 params;  // shape, additive (0/1), shade
};

// Four vertices per sprite, facing along -cross(right, up) (the camera's forward).
void appendSpriteQuad(const ParticleSprite& sprite, const glm::vec3& right, const glm::vec3& up,
                      std::vector<SpriteVertex>* out);

}  // namespace engine
