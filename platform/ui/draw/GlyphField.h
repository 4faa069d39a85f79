#pragma once
// Signed distance fields of glyphs, made from a 2x supersampled coverage bitmap and an exact
// Euclidean distance transform: far quicker than measuring distances to the outline's curves.

#include <stb/stb_truetype.h>

#include <cstdint>
#include <vector>

namespace engine::glyph {

struct Field {
    std::vector<uint8_t> values;  // first row is the top; `edgeValue` on the outline, higher inside
    int width = 0, height = 0;    // pixels; zero for a glyph with no outline (a space)
    int left = 0, top = 0;        // top-left corner from the pen, pixels, y down (stb convention)
};

// `scale` maps font units to field pixels; `padding` pixels of field surround the glyph; the
// value falls by `valuePerPixel` per pixel of distance outward.
Field bakeField(const stbtt_fontinfo& font, int glyphIndex, float scale, int padding, uint8_t edgeValue, float valuePerPixel);

}  // namespace engine::glyph
