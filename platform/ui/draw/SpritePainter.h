#pragma once
// A tiny vector painter for the procedural sprites: shapes are signed distance functions in
// cell pixels (origin bottom-left, y up, negative inside), painted in grey levels with
// one-pixel anti-aliased edges, composited "over" with premultiplied alpha.

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace engine::sprite {

using Shape = std::function<float(glm::vec2)>;

struct Canvas {
    int width = 0, height = 0;
    std::vector<glm::vec2> texels;  // (grey * alpha, alpha); first row is the bottom
};

Canvas makeCanvas(int width, int height);
// Paint `shape` in `grey` (0 black .. 1 white) at opacity `alpha` over what is there.
void fill(Canvas& canvas, const Shape& shape, float grey, float alpha = 1.0f);
// Like fill, but the edge fades over `falloff` pixels on both sides: for soft shadows.
void fillSoft(Canvas& canvas, const Shape& shape, float grey, float alpha, float falloff);
// Make `shape` transparent again (holes, cut-outs).
void cut(Canvas& canvas, const Shape& shape);

// ---- Distance functions, pixels ----
float circle(glm::vec2 p, glm::vec2 centre, float radius);
float box(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float cornerRadius = 0);
float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius);  // a capsule
float polygon(glm::vec2 p, const std::vector<glm::vec2>& points);    // any simple polygon
float star(glm::vec2 p, glm::vec2 centre, float radius, float innerRatio, int points);
float heart(glm::vec2 p, glm::vec2 centre, float size);
float ellipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii);  // close to exact near the edge
inline float unite(float a, float b) { return a < b ? a : b; }
inline float subtract(float a, float b) { return a > -b ? a : -b; }
inline float intersect(float a, float b) { return a > b ? a : b; }

}  // namespace engine::sprite
