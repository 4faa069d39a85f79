/*
 * Checks how text is measured, laid out, wrapped, shrunk to fit and decoded from UTF-8. Expected
 * positions are mostly worked out from the font's own metrics, which are in ems and become pixels
 * when multiplied by the text size, so they don't depend on one font's exact numbers. Layout space
 * has y growing upwards, so a later line has a smaller y. Most tests share the constant atlas from
 * uiAssets(), while the Japanese and missing-font tests load their own. Several tests also hold
 * measureText, layoutText and the fitting functions to the same answer.
 */
#include "tests/platform/ui/draw/TestAssets.h"
#include "platform/ui/draw/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

using test::uiAssets;

const FontAtlas& fonts() { return uiAssets().fonts; }
// A code the face lacks makes at() throw, so a test can't go on with a made-up glyph.
const Glyph& glyph(uint32_t code, FontFace face = FontFace::Bold) { return fonts().faces[int(face)].glyphs.at(code); }

// For text of several lines this is the width of the widest one.
float width(std::string_view text, float size, FontFace face = FontFace::Bold) {
    return measureText(fonts(), text, face, size).x;
}

// How many lines a layout has: glyph tops within a line differ by a fraction of an em, while
// lines lie more than an em apart.
size_t lineCount(const std::vector<GlyphQuad>& quads, float size) {
    // With y upwards, a quad's top edge is y plus height.
    std::vector<float> tops;
    for (const GlyphQuad& q : quads) tops.push_back(q.rect.y + q.rect.height);
    // Sorted from the highest down, neighbouring tops differ by zero or more, and a large step
    // marks a new line.
    std::sort(tops.begin(), tops.end(), std::greater<>());
    size_t lines = tops.empty() ? 0 : 1;
    // At size 50 a step must exceed 30: tops of 180, 172 and 120 give steps of 8 and 52, so two
    // lines. A line without glyphs has no tops and isn't counted.
    for (size_t i = 1; i < tops.size(); ++i) lines += tops[i - 1] - tops[i] > 0.6f * size;
    return lines;
}

TEST(TextLayout, FontsLoadBothFacesWithAsciiAndLatinOne) {
    for (FontFace face : {FontFace::Bold, FontFace::Regular}) {
        const FontFaceData& data = fonts().faces[int(face)];
        ASSERT_TRUE(data.isLoaded);
        EXPECT_GT(data.ascent, 0.5f);
        // Descent is negative, so a line's height is ascent minus descent: 0.9 and -0.2 would give
        // 1.1 em.
        EXPECT_LT(data.descent, 0.0f);
        // The last two codes are é and the euro sign, which lies outside Latin-1.
        for (uint32_t code : {uint32_t('A'), uint32_t('z'), uint32_t('0'), uint32_t('?'), 0xE9u, 0x20ACu}) {
            EXPECT_TRUE(data.glyphs.count(code)) << code;
        }
    }
    EXPECT_GT(glyph('W').advance, glyph('i').advance);
    EXPECT_GT(glyph('m').advance, glyph('m', FontFace::Regular).advance);  // bold is wider
}

// The glyph atlas stays on the GPU for the whole run: little beyond the glyphs' fields and
// the one-texel gaps between them may be empty.
TEST(TextLayout, GlyphAtlasPacksTightly) {
    const FontAtlas& atlas = fonts();
    const glm::vec2 size(atlas.width, atlas.height);
    double used = 0;
    for (const FontFaceData& face : atlas.faces) {
        for (const auto& entry : face.glyphs) {
            // The UV span times the atlas size gives back the glyph's field in texels.
            const glm::vec2 texels = (entry.second.uvBottomRight - entry.second.uvTopLeft) * size;
            // Glyphs without a picture take no room in the atlas. Others are charged one gap per
            // axis, so 20 by 30 texels count as 21 by 31.
            if (texels.x > 0.0f) used += (double(texels.x) + 1.0) * (double(texels.y) + 1.0);
        }
    }
    EXPECT_LE(double(atlas.width) * atlas.height, used * 1.15) << atlas.width << "x" << atlas.height;
}

TEST(TextLayout, MeasuredWidthIsTheSumOfAdvancesAndKerningAndScalesWithSize) {
    const FontFaceData& bold = fonts().faces[0];
    // The key holds the left character in the upper 32 bits and the right one in the lower, so AV
    // and VA are separate pairs. A pair that isn't listed counts as 0, which the next check
    // rejects.
    float kern = bold.kerning.count(uint64_t('A') << 32 | 'V') ? bold.kerning.at(uint64_t('A') << 32 | 'V') : 0;
    EXPECT_LT(kern, 0.0f) << "DejaVu pulls A and V together";
    EXPECT_NEAR(width("A", 50), glyph('A').advance * 50, 1e-3);
    EXPECT_NEAR(width("AV", 50), (glyph('A').advance + glyph('V').advance + kern) * 50, 1e-3);
    // Doubling the size must double the width, which rules out rounding advances to whole pixels.
    EXPECT_NEAR(width("Score 12", 80), 2 * width("Score 12", 40), 1e-3);
    EXPECT_EQ(measureText(fonts(), "", FontFace::Bold, 50), glm::vec2(0.0f));

    float lineHeight = (bold.ascent - bold.descent) * 50;
    EXPECT_NEAR(measureText(fonts(), "Ag", FontFace::Bold, 50).y, lineHeight, 1e-3);
    glm::vec2 twoLines = measureText(fonts(), "Level\n12", FontFace::Bold, 50);
    // The line gap comes in only between lines. With an ascent of 0.9, a descent of -0.2 and a gap
    // of 0.1, two lines at size 50 take 55 + 60 = 115.
    EXPECT_NEAR(twoLines.y, lineHeight + (bold.ascent - bold.descent + bold.lineGap) * 50, 1e-3);
    EXPECT_NEAR(twoLines.x, width("Level", 50), 1e-3);
}

TEST(TextLayout, TopLeftTextStartsAtTheBoxCornerOnItsFirstBaseline) {
    TextStyle style;
    style.size = 60;
    style.alignH = TextAlignH::Left;
    style.alignV = TextAlignV::Top;
    UiRect box{100, 200, 600, 300};
    std::vector<GlyphQuad> quads = layoutText(fonts(), "Hi", style, box);
    ASSERT_EQ(quads.size(), 2u);
    // The first baseline lies one ascent below the box's top edge at 500, so an ascent of 0.9
    // would put it at 446.
    float baseline = box.y + box.height - fonts().faces[0].ascent * 60;
    EXPECT_NEAR(quads[0].rect.x, box.x + glyph('H').left * 60, 1e-3);
    // A glyph's top is its height above the baseline, so it is added.
    EXPECT_NEAR(quads[0].rect.y + quads[0].rect.height, baseline + glyph('H').top * 60, 1e-3);
    // The pen moves on by the advance of H, and the left bearing of i is added to that. No kerning
    // is included, so this holds only while the font has none for this pair.
    EXPECT_NEAR(quads[1].rect.x, box.x + (glyph('H').advance + glyph('i').left) * 60, 1e-2);
    EXPECT_EQ(quads[0].uvTopLeft, glyph('H').uvTopLeft);
    EXPECT_EQ(quads[1].uvBottomRight, glyph('i').uvBottomRight);
}

TEST(TextLayout, AlignmentShiftsTheTextByTheRoomLeftInTheBox) {
    const UiRect box{100, 200, 600, 300};
    const float size = 60;
    // The measured block is what gets aligned, not the drawn glyphs: if it were 200 wide in this
    // box of 600, centring would shift it by 200 and right alignment by 400.
    const glm::vec2 measured = measureText(fonts(), "Wins 7", FontFace::Bold, size);
    TextStyle reference;
    reference.size = size;
    reference.alignH = TextAlignH::Left;
    reference.alignV = TextAlignV::Top;
    std::vector<GlyphQuad> topLeft = layoutText(fonts(), "Wins 7", reference, box);
    ASSERT_FALSE(topLeft.empty());

    const struct {
        TextAlignH h;
        TextAlignV v;
        // Down is positive here, so it is subtracted from y below.
        float right, down;  // expected shift from top-left, pixels
    } cases[] = {
        {TextAlignH::Centre, TextAlignV::Top, (box.width - measured.x) / 2, 0},
        {TextAlignH::Right, TextAlignV::Top, box.width - measured.x, 0},
        {TextAlignH::Left, TextAlignV::Middle, 0, (box.height - measured.y) / 2},
        {TextAlignH::Left, TextAlignV::Bottom, 0, box.height - measured.y},
        {TextAlignH::Centre, TextAlignV::Middle, (box.width - measured.x) / 2, (box.height - measured.y) / 2},
        {TextAlignH::Right, TextAlignV::Bottom, box.width - measured.x, box.height - measured.y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << int(c.h) << " v " << int(c.v));
        TextStyle style = reference;
        style.alignH = c.h;
        style.alignV = c.v;
        std::vector<GlyphQuad> quads = layoutText(fonts(), "Wins 7", style, box);
        // The loop indexes both layouts with the same i, so a different count has to end the test
        // first.
        ASSERT_EQ(quads.size(), topLeft.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_NEAR(quads[i].rect.x, topLeft[i].rect.x + c.right, 1e-2);
            EXPECT_NEAR(quads[i].rect.y, topLeft[i].rect.y - c.down, 1e-2);
        }
    }
}

TEST(TextLayout, WrapBreaksAtSpacesLikeAGreedyFillOfTheBoxWidth) {
    const std::string text = "Tap the plate that holds the biggest slice of cake before time runs out";
    const float size = 48, boxWidth = 420;
    // The expected lines, built word by word with measureText.
    std::vector<std::string> expected;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The joined line is measured afresh, so the space and any kerning count towards the
        // width. A space at a break belongs to neither line and can't push a word over.
        if (!expected.empty() && width(expected.back() + " " + word, size) <= boxWidth) {
            expected.back() += " " + word;
        } else {
            // A word that starts a line is taken without a width check, so one wider than the box
            // would stand alone.
            expected.push_back(word);
        }
    }
    // Makes sure the sample really wraps, or the checks below would prove little.
    ASSERT_GE(expected.size(), 3u);

    TextStyle style;
    style.size = size;
    style.wrap = true;
    style.alignH = TextAlignH::Left;
    std::vector<GlyphQuad> quads = layoutText(fonts(), text, style, {0, 0, boxWidth, 1000});
    size_t letters = std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; });
    // Spaces move the pen but make no quads.
    EXPECT_EQ(quads.size(), letters);
    EXPECT_EQ(lineCount(quads, size), expected.size());
    // Each line starts back at the left edge with its first letter.
    size_t quad = 0;
    for (const std::string& line : expected) {
        // Quads come in text order without spaces, so adding up each line's letters gives the
        // index of the next line's first quad. That quad starts at its left bearing, which shows
        // that the space at the break left no indent.
        EXPECT_NEAR(quads[quad].rect.x, glyph(uint32_t(line[0])).left * size, 1e-3) << line;
        quad += std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; });
    }

    style.wrap = false;
    // Without wrap the same text runs past the box on one line; only newlines break it.
    EXPECT_EQ(lineCount(layoutText(fonts(), text, style, {0, 0, boxWidth, 1000}), size), 1u);
    EXPECT_EQ(lineCount(layoutText(fonts(), "one\ntwo\n\nfour", style, {0, 0, boxWidth, 1000}), size), 3u)
        << "an empty line takes its room but draws nothing";
    style.wrap = true;
    EXPECT_EQ(lineCount(layoutText(fonts(), "Incomprehensibilities", style, {0, 0, 100, 1000}), size), 1u)
        << "a word wider than the box overflows rather than breaking";
}

TEST(TextLayout, JapaneseWrapsBetweenCharactersButNotBeforeClosingMarksNorInsideKatakanaWords) {
    // Lines of a layout as text, from the quads' glyph order.
    const std::string sample = "ケーキ？それともニセモノ？インストールしよう";
    const FontFiles files = fontFamilyFiles("noto-cjk-jp");
    const FontAtlas japanese = loadFontAtlas(files.bold, files.regular, sample);
    ASSERT_TRUE(japanese.faces[0].isLoaded) << files.bold;
    const FontFaceData& face = japanese.faces[0];
    auto lines = [&](const std::string& text, float boxWidth) {
        TextStyle style;
        style.size = 50;
        style.wrap = true;
        style.alignH = TextAlignH::Left;
        std::vector<GlyphQuad> quads = layoutText(japanese, text, style, {0, 0, boxWidth, 2000});
        std::vector<uint32_t> codes = decodeUtf8(text);
        // Every character draws (no spaces here), so quad i is code i; lines go down the box.
        EXPECT_EQ(quads.size(), codes.size());
        std::vector<std::vector<uint32_t>> out;
        float lastY = 1e9f;
        for (size_t i = 0; i < quads.size() && i < codes.size(); ++i) {
            const float y = quads[i].rect.y + quads[i].rect.height;
            // A drop of more than 25 pixels, half the text size, starts a new line. Each quad is
            // compared with the one before it, so a low mark followed by a taller character gives
            // a negative drop and stays on the line.
            if (lastY - y > 25.0f || out.empty()) out.emplace_back();
            lastY = y;
            out.back().push_back(codes[i]);
        }
        return out;
    };
    // Most box widths below are a few of these plus a fraction, so rounding can't decide whether
    // the last character fits.
    const float em = face.glyphs.at(0x30B1).advance * 50;  // ケ: a full-width character
    // Four characters a line; the question marks stay with what they close, and the katakana
    // word ニセモノ stays whole even when, with its mark, it is wider than the line.
    auto wrapped = lines("ケーキ？それともニセモノ？", em * 4.2f);
    const std::vector<std::vector<uint32_t>> expected = {
        {0x30B1, 0x30FC, 0x30AD, 0xFF1F}, {0x305D, 0x308C, 0x3068, 0x3082}, {0x30CB, 0x30BB, 0x30E2, 0x30CE, 0xFF1F}};
    EXPECT_EQ(wrapped, expected);
    // Six of the seven characters fit, which would leave the question mark alone on the second
    // line. It takes one character with it, so the lines hold five and two.
    auto question = lines("それともこれ？", em * 6.2f);
    ASSERT_EQ(question.size(), 2u);
    EXPECT_EQ(question[1], (std::vector<uint32_t>{0x308C, 0xFF1F})) << "the mark takes the character before it along";
    // A katakana word stays whole; the hiragana after it may go to the next line.
    auto install = lines("インストールしよう", em * 6.5f);
    // The six katakana fill the first line of 6.5 characters, and the three hiragana go to the
    // second.
    ASSERT_EQ(install.size(), 2u);
    EXPECT_EQ(install[0].size(), 6u);
    EXPECT_EQ(lines("インストール", em * 3.0f).size(), 1u) << "wider than the box, it overflows (or shrinks) whole";
}

TEST(TextLayout, ShrinkToFitLowersTheSizeJustEnoughToFit) {
    TextStyle style;
    style.size = 200;
    style.outlineWidth = 6;
    const UiRect box{0, 0, 400, 160};
    EXPECT_EQ(fittedTextSize(fonts(), "CONTINUE", style, box), 200.0f) << "only when asked";
    style.shrinkToFit = true;
    float fitted = fittedTextSize(fonts(), "CONTINUE", style, box);
    // The outline sticks out on both sides, so the text itself gets 400 - 12 = 388 pixels.
    float room = box.width - 2 * style.outlineWidth;
    EXPECT_LE(width("CONTINUE", fitted), room);
    // The upper and lower bounds together demand a size that uses more than 99% of the room, so
    // shrinking too far fails as well.
    EXPECT_GT(width("CONTINUE", fitted), room * 0.99f);
    float tall = fittedTextSize(fonts(), "OK", style, box);  // too tall at 200 for a 160 box
    // OK is short enough that the height sets the limit: 160 - 12 = 148 pixels.
    float roomUp = box.height - 2 * style.outlineWidth;
    EXPECT_LE(measureText(fonts(), "OK", FontFace::Bold, tall).y, roomUp);
    EXPECT_GT(measureText(fonts(), "OK", FontFace::Bold, tall).y, roomUp * 0.99f);

    // With wrap the fit may break lines; the wrapped block must still fit the height.
    style.wrap = true;
    const std::string text = "Watch a short video to keep your winning streak going";
    float wrapped = fittedTextSize(fonts(), text, style, {0, 0, 400, 300});
    EXPECT_GT(wrapped, 20.0f);
    // The style still asks for 200, so layoutText has to do the same fitting itself; the lines are
    // then counted at the size found above.
    std::vector<GlyphQuad> quads = layoutText(fonts(), text, style, {0, 0, 400, 300});
    size_t lines = lineCount(quads, wrapped);
    const FontFaceData& bold = fonts().faces[0];
    // The first line takes ascent minus descent and each later one adds the gap too, so three
    // lines are one line height plus two line steps.
    float blockHeight = ((bold.ascent - bold.descent) + (lines - 1) * (bold.ascent - bold.descent + bold.lineGap)) * wrapped;
    EXPECT_GT(lines, 1u);
    EXPECT_LE(blockHeight, 300 - 2 * style.outlineWidth + 1e-3);
}

// A label's design gives it its lines: a fit never takes more, it shrinks instead.
TEST(TextLayout, AFitTakesNoMoreLinesThanTheStyleAllows) {
    TextStyle style;
    style.size = 100;
    style.wrap = true;
    style.shrinkToFit = true;
    const UiRect box{0, 0, 560, 260};  // room for two lines, not for "HOLD TO SQUISH" on one
    const struct {
        // A maxLines of 0 sets no limit, so the first case may use two lines just like the second.
        int maxLines;
        int lines;
        bool fitsAtSize;
    } cases[] = {{0, 2, true}, {2, 2, true}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLines);
        style.maxLines = c.maxLines;
        TextFit fit = fitText(fonts(), "HOLD TO SQUISH", style, box);
        EXPECT_EQ(fit.lines, c.lines);
        EXPECT_EQ(fit.fitsAtSize, c.fitsAtSize);
        // A size that needs no shrinking must come back untouched, so exact equality is right
        // here.
        EXPECT_EQ(fit.size == 100.0f, c.fitsAtSize) << "shrunk exactly when it does not fit as designed";
        EXPECT_EQ(fit.size, fittedTextSize(fonts(), "HOLD TO SQUISH", style, box));
        // The width is measured as if the text stood on one line. Split over two lines of at most
        // 560 each, it can reach 1120.
        EXPECT_LE(width("HOLD TO SQUISH", fit.size), c.lines == 1 ? 560.0f : 1120.0f);
    }
}

TEST(TextLayout, Utf8DecodesToCodePointsAndBadBytesBecomeQuestionMarks) {
    TextStyle style;
    const struct {
        const char* text;
        // The codes expected to draw, so the space before the euro sign is left out. The bytes C3
        // A9 carry the bits 3 and 0x29, and 3 * 64 + 0x29 = 0xE9. In the last case the bracket
        // after the broken lead byte is kept as a character of its own.
        std::vector<uint32_t> codes;
    } cases[] = {
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"5 \xE2\x82\xAC", {'5', 0x20AC}},
        {"a\xFF"
         "b",
         {'a', '?', 'b'}},
        {"a\xC3", {'a', '?'}},  // cut off
        {"\xC3(", {'?', '('}},  // not a continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<GlyphQuad> quads = layoutText(fonts(), c.text, style, {0, 0, 800, 200});
        ASSERT_EQ(quads.size(), c.codes.size());
        // Glyphs have their own places in the atlas, so matching UVs show which character was
        // drawn.
        for (size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(quads[i].uvTopLeft, glyph(c.codes[i]).uvTopLeft) << i;
    }
}

TEST(TextLayout, AMissingFontLoadsAsAnEmptyFaceThatDrawsNothing) {
    // The faces load independently: a path that can't be opened leaves its own face empty and the
    // other one usable.
    FontAtlas atlas = loadFontAtlas("/nonexistent/bold.ttf", defaultFontPath(FontFace::Regular));
    EXPECT_FALSE(atlas.faces[int(FontFace::Bold)].isLoaded);
    EXPECT_TRUE(atlas.faces[int(FontFace::Regular)].isLoaded);
    // A default style uses the bold face, and the loaded regular face doesn't stand in for it.
    EXPECT_TRUE(layoutText(atlas, "PLAY", TextStyle{}, {0, 0, 500, 200}).empty());
    EXPECT_EQ(measureText(atlas, "PLAY", FontFace::Bold, 40), glm::vec2(0.0f));
    TextStyle regular;
    regular.face = FontFace::Regular;
    EXPECT_EQ(layoutText(atlas, "PLAY", regular, {0, 0, 500, 200}).size(), 4u);
}

}  // namespace
}  // namespace engine
