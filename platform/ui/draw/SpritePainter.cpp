/*
 * Turns signed distance functions into anti-aliased pixels and supplies the basic shapes to feed
 * it. A shape is sampled at each pixel centre, in pixels with y up from row 0, and the distance
 * becomes a coverage that scales the alpha. Texels hold grey times alpha, then alpha, so layers
 * can be added up directly. Canvases start fully transparent.
 */
#include "platform/ui/draw/SpritePainter.h"

#include <algorithm>
#include <cmath>

namespace engine::sprite {

namespace {

// Coverage of a pixel whose centre lies `distance` pixels outside the shape edge.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// `shape` runs once for each canvas pixel, 16384 times at 128 x 128, so work inside it adds up.
template <typename Cover>
void paint(Canvas& canvas, const Shape& shape, float grey, float alpha, Cover cover) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            float a = alpha * cover(shape({x + 0.5f, y + 0.5f}));
            glm::vec2& texel = canvas.texels[size_t(y) * canvas.width + x];
            // Premultiplied "over": grey 0.5 at alpha 0.5 on opaque white gives (0.25, 0.5) + (1,
            // 1) * 0.5 = (0.75, 1).
            texel = glm::vec2(grey * a, a) + texel * (1.0f - a);
        }
    }
}

}  // namespace

Canvas makeCanvas(int width, int height) {
    return Canvas{width, height, std::vector<glm::vec2>(size_t(width) * height, glm::vec2(0.0f))};
}

void fill(Canvas& canvas, const Shape& shape, float grey, float alpha) { paint(canvas, shape, grey, alpha, coverage); }

void fillSoft(Canvas& canvas, const Shape& shape, float grey, float alpha, float falloff) {
    paint(canvas, shape, grey, alpha, [falloff](float d) {
        // The fade is centred on the edge and runs `falloff` pixels each way, so `falloff` must be
        // above zero. With 20, a distance of -20 gives 1, 0 gives 0.5, and 10 gives t = 0.25 and
        // about 0.16.
        float t = std::clamp(0.5f - d / (2.0f * falloff), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    });
}

void cut(Canvas& canvas, const Shape& shape) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Scaling both channels alike keeps the remaining grey unchanged while its alpha
            // drops.
            float keep = 1.0f - coverage(shape({x + 0.5f, y + 0.5f}));
            canvas.texels[size_t(y) * canvas.width + x] *= keep;
        }
    }
}

float circle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

float box(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float cornerRadius) {
    glm::vec2 q = glm::abs(p - centre) - halfSize + cornerRadius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - cornerRadius;
}

float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
    glm::vec2 pa = p - a, ba = b - a;
    // The ends must differ, or this divides zero by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

float polygon(glm::vec2 p, const std::vector<glm::vec2>& points) {
    float nearest = glm::dot(p - points[0], p - points[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i, ++i) {
        glm::vec2 edge = points[j] - points[i];
        glm::vec2 w = p - points[i];
        glm::vec2 b = w - edge * std::clamp(glm::dot(w, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::dot(b, b));
        // Each edge crossed by a horizontal ray from p flips the sign, so an odd count means
        // inside, whichever way the points run. The half-open y test counts a shared corner once.
        bool above = p.y >= points[i].y, below = p.y<points[j].y, left = edge.x * w.y> edge.y * w.x;
        if ((above && below && left) || (!above && !below && !left)) sign = -sign;
    }
    return sign * std::sqrt(nearest);
}

float star(glm::vec2 p, glm::vec2 centre, float radius, float innerRatio, int points) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < points * 2; ++i) {
        float angle = 3.14159265f * 0.5f + 3.14159265f * float(i) / float(points);
        float r = (i % 2 == 0) ? radius : radius * innerRatio;
        outline.push_back(centre + r * glm::vec2(std::cos(angle), std::sin(angle)));
    }
    return polygon(p, outline);
}

float heart(glm::vec2 p, glm::vec2 centre, float size) {
    // Unit heart: tip at y = 0, lobes reach y = 1.1 and x = +-0.6.
    glm::vec2 q = (p - centre) / size + glm::vec2(0.0f, 0.55f);
    q.x = std::abs(q.x);
    if (q.y + q.x > 1.0f) return (glm::length(q - glm::vec2(0.25f, 0.75f)) - 0.35355f) * size;
    glm::vec2 diagonal = q - 0.5f * std::max(q.x + q.y, 0.0f);
    float d =
        std::sqrt(std::min(glm::dot(q - glm::vec2(0.0f, 1.0f), q - glm::vec2(0.0f, 1.0f)), glm::dot(diagonal, diagonal)));
    return (q.x > q.y ? d : -d) * size;
}

float ellipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
    // Exact only for circles. Beyond the long axis it reads too small: 10 pixels past the end of
    // radii {30, 6} gives 2.
    return (glm::length((p - centre) / radii) - 1.0f) * std::min(radii.x, radii.y);
}

}  // namespace engine::sprite
