#include "platform/ui/draw/GlyphField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::glyph {

namespace {

constexpr int kSupersample = 2;  // even, so a field pixel's centre falls between four fine pixels
constexpr float kFar = 1e20f;

// Squared distance transform of one line, in place (Felzenszwalb and Huttenlocher): f[i] is 0 at
// a feature and kFar elsewhere on entry, the squared distance to the nearest feature on return.
struct LineTransform {
    std::vector<float> f, z;
    std::vector<int> v;
    explicit LineTransform(int longest)
        : f(static_cast<size_t>(longest)), z(static_cast<size_t>(longest) + 1), v(static_cast<size_t>(longest)) {}

    void run(float* line, int n, int stride) {
        bool anyFeature = false;
        for (int i = 0; i < n; ++i) {
            f[size_t(i)] = line[i * stride];
            anyFeature = anyFeature || f[size_t(i)] < kFar;
        }
        if (!anyFeature) return;  // nothing near: the line stays far
        const float infinity = std::numeric_limits<float>::infinity();
        int k = 0;
        v[0] = 0;
        z[0] = -infinity;
        z[1] = infinity;
        for (int q = 1; q < n; ++q) {
            auto meet = [&](int p) {  // where the parabolas rooted at q and p cross
                return ((f[size_t(q)] + float(q * q)) - (f[size_t(p)] + float(p * p))) / float(2 * q - 2 * p);
            };
            float s = meet(v[size_t(k)]);
            while (s <= z[size_t(k)]) s = meet(v[size_t(--k)]);
            ++k;
            v[size_t(k)] = q;
            z[size_t(k)] = s;
            z[size_t(k) + 1] = infinity;
        }
        k = 0;
        for (int q = 0; q < n; ++q) {
            while (z[size_t(k) + 1] < float(q)) ++k;
            int p = v[size_t(k)];
            line[q * stride] = float((q - p) * (q - p)) + f[size_t(p)];
        }
    }
};

// Squared distance from every pixel to the nearest pixel inside (or outside) the glyph.
std::vector<float> squaredDistances(const std::vector<uint8_t>& coverage, int width, int height, bool inside) {
    std::vector<float> grid(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) grid[i] = ((coverage[i] >= 128) == inside) ? 0.0f : kFar;
    LineTransform transform(std::max(width, height));
    for (int x = 0; x < width; ++x) transform.run(&grid[size_t(x)], height, width);
    for (int y = 0; y < height; ++y) transform.run(&grid[size_t(y) * width], width, 1);
    return grid;
}

}  // namespace

Field bakeField(const stbtt_fontinfo& font, int glyphIndex, float scale, int padding, uint8_t edgeValue, float valuePerPixel) {
    Field field;
    const float fineScale = scale * kSupersample;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&font, glyphIndex, fineScale, fineScale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return field;

    // The coarse box holds the fine box plus the padding, on whole coarse pixels.
    auto floorDiv = [](int a) { return int(std::floor(float(a) / kSupersample)); };
    auto ceilDiv = [](int a) { return int(std::ceil(float(a) / kSupersample)); };
    field.left = floorDiv(x0) - padding;
    field.top = floorDiv(y0) - padding;
    field.width = ceilDiv(x1) + padding - field.left;
    field.height = ceilDiv(y1) + padding - field.top;

    const int fineWidth = field.width * kSupersample, fineHeight = field.height * kSupersample;
    std::vector<uint8_t> coverage(size_t(fineWidth) * fineHeight, 0);
    int offsetX = x0 - field.left * kSupersample, offsetY = y0 - field.top * kSupersample;
    stbtt_MakeGlyphBitmap(&font, &coverage[size_t(offsetY) * fineWidth + offsetX], x1 - x0, y1 - y0, fineWidth, fineScale,
                          fineScale, glyphIndex);

    std::vector<float> toInside = squaredDistances(coverage, fineWidth, fineHeight, true);
    std::vector<float> toOutside = squaredDistances(coverage, fineWidth, fineHeight, false);
    // Signed distance in fine pixels, positive outside. Away from the outline it comes from the
    // distance transforms (the outline lies half a pixel from the centres either side of it);
    // on the outline, the anti-aliased coverage places it more finely than whole pixels can.
    auto signedDistance = [&](int x, int y) {
        size_t i = size_t(y) * fineWidth + x;
        if (coverage[i] > 0 && coverage[i] < 255) return 0.5f - coverage[i] / 255.0f;
        return toInside[i] > 0 ? std::sqrt(toInside[i]) - 0.5f : 0.5f - std::sqrt(toOutside[i]);
    };

    field.values.resize(size_t(field.width) * field.height);
    const int half = kSupersample / 2;
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            int fx = x * kSupersample + half, fy = y * kSupersample + half;
            float fine = 0.25f * (signedDistance(fx - 1, fy - 1) + signedDistance(fx, fy - 1) + signedDistance(fx - 1, fy) +
                                  signedDistance(fx, fy));
            float value = float(edgeValue) - fine / kSupersample * valuePerPixel;
            field.values[size_t(y) * field.width + x] = uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
        }
    }
    return field;
}

}  // namespace engine::glyph
