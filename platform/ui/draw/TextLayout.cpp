/*
 * Turns UTF-8 text into glyph quads placed in a pixel box. The text is decoded to code points and
 * split into lines measured in em units, which are multiplied by a pixel size only afterwards.
 * When text must shrink, it is split and measured again at each candidate size, since the wrap
 * width in em units grows as the size falls. Fitting and drawing share the splitter, the wrap
 * width and the outline inset, so both see the same lines.
 */
#include "platform/ui/draw/UiDraw.h"
#include "platform/ui/draw/Utf8.h"

#include <algorithm>

namespace engine {

namespace {

constexpr uint32_t kReplacement = '?';

// A character without a glyph gets the one for '?'; the result is null when the face lacks that
// too, so callers must test it.
const Glyph* findGlyph(const FontFaceData& face, uint32_t code) {
    auto found = face.glyphs.find(code);
    if (found == face.glyphs.end()) found = face.glyphs.find(kReplacement);
    return found == face.glyphs.end() ? nullptr : &found->second;
}

float kerning(const FontFaceData& face, uint32_t left, uint32_t right) {
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    auto found = face.kerning.find(uint64_t(left) << 32 | right);
    return found == face.kerning.end() ? 0.0f : found->second;
}

// Width in em units of codes[first, last).
float runWidth(const FontFaceData& face, const std::vector<uint32_t>& codes, size_t first, size_t last) {
    float width = 0;
    for (size_t i = first; i < last; ++i) {
        if (const Glyph* glyph = findGlyph(face, codes[i])) width += glyph->advance;
        // Kerning counts only when both characters are inside the range, so a line's width does
        // not depend on what follows its break.
        if (i + 1 < last) width += kerning(face, codes[i], codes[i + 1]);
    }
    return width;
}

struct Line {
    size_t first, last;  // code range, trailing spaces excluded
    float width;         // em units
};

// Kana, ideographs, CJK punctuation and full-width forms: scripts written without spaces.
bool isCjk(uint32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Japanese line-breaking rules in brief: no line starts with closing punctuation, a small kana
// or the long-vowel mark, and none ends on an opening bracket.
bool mayStartLine(uint32_t c) {
    static constexpr char32_t kNotFirst[] =
        U"、。，．！？）」』】〕〉》ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・：；…";
    // The array includes the literal's terminating zero, which the test skips so that code 0 does
    // not match it.
    for (char32_t n : kNotFirst)
        if (n != 0 && n == c) return false;
    return true;
}
bool mayEndLine(uint32_t c) { return c != 0x300C && c != 0x300E && c != 0xFF08 && c != 0x3010; }  // 「 『 （ 【
// Katakana words (loanwords: インストール, プライバシー) read as one word: a label shrinks
// rather than break one.
bool isKatakana(uint32_t c) { return c >= 0x30A0 && c <= 0x30FF; }

// Where the line [lineStart, end) that is too wide breaks: the last break that still fits, at a
// space (dropped) or between two CJK characters. False when there is none: one word wider than
// the box, which then overflows.
bool findBreak(const FontFaceData& face, const std::vector<uint32_t>& codes, size_t lineStart, size_t end, float maxWidth,
               Line& line, size_t& next) {
    // Going back from the end makes the first break that fits also the longest line. `cut` is the
    // first character after the break and stays above lineStart, so `next` always moves forward
    // and the loop in splitLines ends.
    for (size_t cut = end; cut > lineStart; --cut) {
        const uint32_t before = codes[cut - 1];
        if (before == ' ') {
            // The width is tested without the space, so a space that alone would reach past the
            // box does no harm.
            if (runWidth(face, codes, lineStart, cut - 1) > maxWidth) continue;
            line = {lineStart, cut - 1, runWidth(face, codes, lineStart, cut - 1)};
            next = cut;
            return true;
        }
        // A cut at the end would leave nothing to carry over, and codes[cut] might lie past the
        // array. A break right after the line's first character is refused too.
        if (cut == end || cut - 1 == lineStart) continue;
        const uint32_t after = codes[cut];
        if (!isCjk(before) || !isCjk(after) || !mayStartLine(after) || !mayEndLine(before)) continue;
        if (isKatakana(before) && isKatakana(after)) continue;
        if (runWidth(face, codes, lineStart, cut) > maxWidth) continue;
        line = {lineStart, cut, runWidth(face, codes, lineStart, cut)};
        next = cut;
        return true;
    }
    return false;
}

// Splits at newlines and, when maxWidth > 0 (em units), greedily at spaces and between CJK
// characters.
std::vector<Line> splitLines(const FontFaceData& face, const std::vector<uint32_t>& codes, float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    // The `<=` keeps the empty line after a final newline: "a\n" has two codes and gives the lines
    // [0, 1) and [2, 2). Empty input gives one empty line.
    while (start <= codes.size()) {
        size_t end = start;
        while (end < codes.size() && codes[end] != '\n') ++end;
        size_t lineStart = start;
        while (maxWidth > 0 && runWidth(face, codes, lineStart, end) > maxWidth) {
            Line line;
            size_t next = 0;
            // No break fits, so the rest up to the newline is pushed below as one line that is too
            // wide.
            if (!findBreak(face, codes, lineStart, end, maxWidth, line, next)) break;
            lines.push_back(line);
            lineStart = next;
        }
        lines.push_back({lineStart, end, runWidth(face, codes, lineStart, end)});
        start = end + 1;
    }
    return lines;
}

float lineAdvance(const FontFaceData& face, float lineSpacing) {
    return (face.ascent - face.descent + face.lineGap) * lineSpacing;
}

float blockHeight(const FontFaceData& face, size_t lineCount, float lineSpacing) {
    if (lineCount == 0) return 0;
    // Spacing applies between lines only. With ascent 0.9, descent -0.3, no gap and spacing 1.5,
    // two lines take 1.2 + 1.8 = 3 em.
    return face.ascent - face.descent + float(lineCount - 1) * lineAdvance(face, lineSpacing);
}

}  // namespace

glm::vec2 measureText(const FontAtlas& fonts, std::string_view text, FontFace face, float size) {
    const FontFaceData& data = fonts.faces[int(face)];
    if (!data.isLoaded || text.empty()) return glm::vec2(0.0f);
    std::vector<uint32_t> codes = decodeUtf8(text);
    std::vector<Line> lines = splitLines(data, codes, 0);
    float width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    return glm::vec2(width, blockHeight(data, lines.size(), 1.0f)) * size;
}

namespace {

// Whether `codes` at `size` fits `box`.
bool fits(const FontFaceData& face, const std::vector<uint32_t>& codes, const TextStyle& style, UiRect box, float size) {
    // The box width becomes em units here: 300 pixels wrap at 5 em for size 60 and at 10 em for
    // size 30. The size must be above zero.
    std::vector<Line> lines = splitLines(face, codes, style.wrap ? box.width / size : 0);
    if (style.maxLines > 0 && lines.size() > size_t(style.maxLines)) return false;
    float width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    return width * size <= box.width && blockHeight(face, lines.size(), style.lineSpacing) * size <= box.height;
}

// The outline reaches past the glyphs, so the glyphs are laid out in a box that leaves room for it.
UiRect insetForOutline(UiRect box, const TextStyle& style) {
    float inset = std::max(style.outlineWidth, 0.0f);
    // A box smaller than the outline on both sides becomes empty, not negative: height 20 with
    // outline 12 gives 0.
    return {box.x + inset, box.y + inset, std::max(box.width - 2 * inset, 0.0f), std::max(box.height - 2 * inset, 0.0f)};
}

float fittedSize(const FontFaceData& face, const std::vector<uint32_t>& codes, const TextStyle& style, UiRect box) {
    if (!style.shrinkToFit || fits(face, codes, style, box, style.size)) return style.size;
    // Wrapping makes the fit a step function of the size, so search instead of solving.
    float low = 0, high = style.size;
    // `high` has failed the fit, and `low` is either 0 or a size that passed, so returning `low`
    // never gives a size that failed. Fourteen halvings narrow the gap to 1/16384 of style.size.
    // The result is 0 when no tested size fits, and layoutText then draws nothing.
    for (int step = 0; step < 14; ++step) {
        float middle = 0.5f * (low + high);
        (fits(face, codes, style, box, middle) ? low : high) = middle;
    }
    return low;
}

}  // namespace

float fittedTextSize(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box) {
    const FontFaceData& face = fonts.faces[int(style.face)];
    if (!face.isLoaded || text.empty() || style.size <= 0) return style.size;
    return fittedSize(face, decodeUtf8(text), style, insetForOutline(box, style));
}

TextFit fitText(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box) {
    TextFit fit;
    const FontFaceData& face = fonts.faces[int(style.face)];
    if (!face.isLoaded || text.empty() || style.size <= 0) return fit;
    std::vector<uint32_t> codes = decodeUtf8(text);
    const UiRect inner = insetForOutline(box, style);
    fit.size = fittedSize(face, codes, style, inner);
    // Tested at the requested size, so this can be false while fit.size equals style.size, when
    // shrinking is off.
    fit.fitsAtSize = fits(face, codes, style, inner, style.size);
    if (fit.size <= 0) return fit;
    fit.lines = int(splitLines(face, codes, style.wrap ? inner.width / fit.size : 0).size());
    TextStyle fitted = style;
    fitted.size = fit.size;
    fitted.shrinkToFit = false;
    const float pad = fonts.glyphPadding * fit.size;
    glm::vec2 low(1e30f), high(-1e30f);
    // Takes the full `box`, not `inner`, because layoutText insets for the outline itself.
    for (const GlyphQuad& q : layoutText(fonts, text, fitted, box)) {
        UiRect g{q.rect.x + pad, q.rect.y + pad, std::max(q.rect.width - 2 * pad, 0.0f),
                 std::max(q.rect.height - 2 * pad, 0.0f)};
        fit.glyphs.push_back(g);
        low = glm::min(low, glm::vec2(g.x, g.y));
        high = glm::max(high, glm::vec2(g.x + g.width, g.y + g.height));
    }
    // Without glyphs, low and high still hold their huge starting values, so the ink keeps its
    // empty default.
    if (!fit.glyphs.empty()) fit.ink = {low.x, low.y, high.x - low.x, high.y - low.y};
    return fit;
}

std::vector<GlyphQuad> layoutText(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box) {
    std::vector<GlyphQuad> quads;
    const FontFaceData& face = fonts.faces[int(style.face)];
    if (!face.isLoaded || text.empty() || style.size <= 0) return quads;
    std::vector<uint32_t> codes = decodeUtf8(text);
    // From here on wrapping, fitting and alignment all use the inset box.
    box = insetForOutline(box, style);
    float size = fittedSize(face, codes, style, box);
    if (size <= 0) return quads;
    std::vector<Line> lines = splitLines(face, codes, style.wrap ? box.width / size : 0);

    float height = blockHeight(face, lines.size(), style.lineSpacing) * size;
    // The top edge of the text block, y up. For Middle, a box at y 100 with height 200 and a block
    // of 60 give 230, which leaves 70 pixels above and below.
    float top = style.alignV == TextAlignV::Top      ? box.y + box.height
                : style.alignV == TextAlignV::Bottom ? box.y + height
                                                     : box.y + (box.height + height) * 0.5f;
    float baseline = top - face.ascent * size;
    for (const Line& line : lines) {
        float width = line.width * size;
        float penX = style.alignH == TextAlignH::Left    ? box.x
                     : style.alignH == TextAlignH::Right ? box.x + box.width - width
                                                         : box.x + (box.width - width) * 0.5f;
        for (size_t i = line.first; i < line.last; ++i) {
            const Glyph* glyph = findGlyph(face, codes[i]);
            if (!glyph) continue;
            // A glyph of zero width gives no quad but still advances the pen.
            if (glyph->width > 0) {
                GlyphQuad quad;
                // `top` is the quad's upper edge above the baseline, so its height is subtracted
                // to reach the bottom-left corner a UiRect needs.
                quad.rect = {penX + glyph->left * size, baseline + (glyph->top - glyph->height) * size, glyph->width * size,
                             glyph->height * size};
                quad.uvTopLeft = glyph->uvTopLeft;
                quad.uvBottomRight = glyph->uvBottomRight;
                quads.push_back(quad);
            }
            penX += glyph->advance * size;
            if (i + 1 < line.last) penX += kerning(face, codes[i], codes[i + 1]) * size;
        }
        baseline -= lineAdvance(face, style.lineSpacing) * size;
    }
    return quads;
}

}  // namespace engine
