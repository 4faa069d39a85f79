// The baked-atlas cache: what an earlier start baked is what a later one draws with, and a
// damaged, foreign or stale file is baked again and replaced, never trusted.
#include "platform/ui/draw/AtlasCache.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/ui/draw/Utf8.h"
#include "tests/platform/ui/draw/TestAssets.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, because the iterator then starts at its end.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating first means a shorter content leaves no tail of the old one. The stream closes on
// return, so the bytes are in the file before the next read.
void putBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test works in a new folder of its own, so it starts with no cache files and cannot read
// what another test wrote.
class AtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so this has to be a writable array
        // rather than a pointer to a literal.
        char pattern[] = "/tmp/morsela-atlas-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

// Compares exactly, floats included, since a cached atlas has to return the values that were
// baked. The large buffers are compared inside EXPECT_TRUE so that a failure does not print their
// contents.
void expectSameSprites(const SpriteAtlas& a, const SpriteAtlas& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_TRUE(a.mipLevels == b.mipLevels);
    // Stops this helper before the loop could index past the shorter list; the calling test
    // carries on.
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        EXPECT_EQ(a.sprites[i].name, b.sprites[i].name);
        EXPECT_EQ(glm::ivec4(a.sprites[i].x, a.sprites[i].y, a.sprites[i].width, a.sprites[i].height),
                  glm::ivec4(b.sprites[i].x, b.sprites[i].y, b.sprites[i].width, b.sprites[i].height));
        EXPECT_EQ(a.sprites[i].uvBottomRight, b.sprites[i].uvBottomRight);
        EXPECT_EQ(a.sprites[i].ramp, b.sprites[i].ramp) << a.sprites[i].name;
    }
    ASSERT_EQ(a.ramps.size(), b.ramps.size());
    for (std::size_t i = 0; i < a.ramps.size(); ++i) {
        EXPECT_EQ(a.ramps[i].dark, b.ramps[i].dark);
        EXPECT_EQ(a.ramps[i].light, b.ramps[i].light);
    }
}

void expectSameFonts(const FontAtlas& a, const FontAtlas& b) {
    EXPECT_EQ(glm::ivec2(a.width, a.height), glm::ivec2(b.width, b.height));
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_EQ(a.bakeSize, b.bakeSize);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(a.faces[f].isLoaded, b.faces[f].isLoaded);
        EXPECT_EQ(a.faces[f].ascent, b.faces[f].ascent);
        ASSERT_EQ(a.faces[f].glyphs.size(), b.faces[f].glyphs.size());
        // With equal glyph counts, finding every code of one face in the other proves that both
        // hold the same set. The count is asserted first because at() throws on a missing code.
        for (const auto& [code, glyph] : a.faces[f].glyphs) {
            ASSERT_EQ(b.faces[f].glyphs.count(code), 1u) << code;
            EXPECT_EQ(glyph.uvTopLeft, b.faces[f].glyphs.at(code).uvTopLeft);
            EXPECT_EQ(glyph.advance, b.faces[f].glyphs.at(code).advance);
        }
        EXPECT_TRUE(a.faces[f].kerning == b.faces[f].kerning);
    }
}

}  // namespace

TEST_F(AtlasCacheTest, AStartReadsWhatTheFirstBakedAndDrawsWithIt) {
    const UiDrawAssets first = loadUiDrawAssets("dejavu", "Привет", folder);
    ASSERT_TRUE(fs::exists(folder + "/sprites.atlas"));
    expectSameSprites(first.sprites, cachedSpriteAtlas(""));  // kept is what a bake without a cache makes
    expectSameFonts(first.fonts,
                    loadFontAtlas(defaultFontPath(FontFace::Bold), defaultFontPath(FontFace::Regular), "Привет"));
    // The whole chain, halving the larger side down to one texel.
    size_t halvings = 0;
    // Both sides halve together and stop at 1, until both are 1. An 8 x 2 image would go 4 x 1, 2
    // x 1, 1 x 1: three levels below the base.
    for (int w = first.sprites.width, h = first.sprites.height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2))
        ++halvings;
    EXPECT_EQ(first.sprites.mipLevels.size(), halvings) << first.sprites.width << " wide";
    ASSERT_FALSE(first.sprites.mipLevels.empty());
    EXPECT_EQ(first.sprites.mipLevels.back().size(), size_t(kSpriteTexelBytes)) << "the last level is one texel";

    // A cache written under the right key with one texel changed: a start that reads its
    // atlases from the cache shows that texel.
    SpriteAtlas marked = first.sprites;
    // Flipping all eight bits changes the byte whatever its value was, so a fresh bake could not
    // match the marked atlas by chance.
    marked.pixels[4] ^= 0xFF;
    ASSERT_TRUE(writeCacheFile(folder, "sprites.atlas", atlas_cache::spriteKey(), atlas_cache::saveSprites(marked)));
    const UiDrawAssets second = loadUiDrawAssets("dejavu", "Привет", folder);
    expectSameSprites(second.sprites, marked);
    expectSameFonts(second.fonts, first.fonts);
}

// The file's bytes after a first bake serve as the reference. Each case spoils the file, asks for
// the atlas again, and expects both the right sprites and, where a file can be written, the same
// bytes back on disk.
TEST_F(AtlasCacheTest, ADamagedOrStaleFileIsBakedAgainAndReplaced) {
    const SpriteAtlas baked = cachedSpriteAtlas(folder);
    const std::string path = folder + "/sprites.atlas";
    const std::string good = bytesOf(path);
    // The cases cut up to 100 bytes off the end. On a smaller file the unsigned subtraction would
    // wrap and the cut would remove nothing.
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"cut short", [&] { putBytes(path, good.substr(0, good.size() - 100)); }},
        {"cut inside the header", [&] { putBytes(path, good.substr(0, 20)); }},
        {"empty", [&] { putBytes(path, ""); }},
        {"a byte flipped in the payload",
         [&] {
             std::string b = good;
             // One flipped bit leaves the length as it was, so the size alone cannot give the
             // damage away.
             b[b.size() / 2] ^= 0x40;
             putBytes(path, b);
         }},
        {"a byte too many", [&] { putBytes(path, good + "x"); }},
        {"another key (other baking code)",
         [&] { writeCacheFile(folder, "sprites.atlas", atlas_cache::spriteKey() + 1, atlas_cache::saveSprites(baked)); }},
        {"another file's magic",
         [&] {
             std::string b = good;
             b[0] = 'X';
             putBytes(path, b);
         }},
        {"a payload that does not parse, hashed right",
         [&] { writeCacheFile(folder, "sprites.atlas", atlas_cache::spriteKey(), "not an atlas"); }},
        {"a folder in its place",
         [&] {
             // The name has to be freed before a folder can take it. The folder stays empty, which
             // lets the plain remove below delete it.
             fs::remove(path);
             fs::create_directory(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        expectSameSprites(cachedSpriteAtlas(folder), baked);
        // A folder still standing here means the bake was returned without being stored, so there
        // are no file bytes to compare.
        if (fs::is_directory(path)) {
            fs::remove(path);
            continue;
        }
        // Equality with the first file also requires saving to be repeatable: the same atlas under
        // the same key must give the same bytes.
        EXPECT_TRUE(bytesOf(path) == good) << "the bake was not written back in its place";
    }
}

TEST_F(AtlasCacheTest, OtherFontBytesOrOtherLettersAreBakedAnew) {
    const std::string bold = folder + "/bold.ttf", regular = folder + "/regular.ttf";
    fs::copy_file(defaultFontPath(FontFace::Bold), bold);
    fs::copy_file(defaultFontPath(FontFace::Regular), regular);
    const FontAtlas first = cachedFontAtlas({bold, regular}, "", folder);
    // Face 1 is the regular one, second in the font list. The advance of 'a' serves as its
    // fingerprint, checked against a bake that bypasses the cache.
    EXPECT_EQ(first.faces[1].glyphs.at('a').advance, loadFontAtlas(bold, regular).faces[1].glyphs.at('a').advance);

    // The regular face's file now holds the bold face: same path, other bytes.
    fs::copy_file(defaultFontPath(FontFace::Bold), regular, fs::copy_options::overwrite_existing);
    // The paths are the same as in the first call, so a cache that went by path alone would return
    // the old atlas here.
    const FontAtlas swapped = cachedFontAtlas({bold, regular}, "", folder);
    EXPECT_EQ(swapped.faces[1].glyphs.at('a').advance, swapped.faces[0].glyphs.at('a').advance);
    EXPECT_NE(swapped.faces[1].glyphs.at('a').advance, first.faces[1].glyphs.at('a').advance);

    // Letters of another language: the atlas has them, read back from the cache as baked.
    const FontAtlas cyrillic = cachedFontAtlas({bold, regular}, "Ж", folder);
    // 0x416 is the code point of the letter asked for. The first atlas, baked without that
    // request, lacks it, as the last check shows.
    EXPECT_EQ(cyrillic.faces[0].glyphs.count(0x416), 1u);
    expectSameFonts(cachedFontAtlas({bold, regular}, "Ж", folder), cyrillic);
    EXPECT_EQ(first.faces[0].glyphs.count(0x416), 0u);
}

// A language with letters of its own widens the one glyph file of its font; the next start asks
// for the common letters first, then the language's: both are served by the wider file, so a
// start reads it once and bakes nothing.
TEST_F(AtlasCacheTest, AGlyphFileServesEveryAskItsLettersCover) {
    const FontFiles fonts{defaultFontPath(FontFace::Bold), defaultFontPath(FontFace::Regular)};
    const FontAtlas wide = cachedFontAtlas(fonts, "Жж", folder);
    // The name is taken from disk. The first entry is the right one only because the folder was
    // empty before this single font bake.
    const std::string name = fs::directory_iterator(folder)->path().filename().string();
    struct Case {
        const char* asked;
        bool fromFile;  // served by the file as it is, or baked and written in its place
    };
    // The order matters, since all cases share one file. The first three fit the letters already
    // baked; the fourth needs a new letter and replaces the file, which is why the fifth is then
    // served from it. The last letter has not been asked for before.
    const Case cases[] = {{"", true}, {"ж", true}, {"Жж", true}, {"Жя", false}, {"я", true}, {"ş", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Read anew for each case, because an earlier case may have replaced the file.
        const std::string before = bytesOf(folder + "/" + name);
        const FontAtlas atlas = cachedFontAtlas(fonts, c.asked, folder);
        EXPECT_EQ(bytesOf(folder + "/" + name) == before, c.fromFile);
        for (std::uint32_t code : decodeUtf8(c.asked)) EXPECT_EQ(atlas.faces[0].glyphs.count(code), 1u) << code;
        // A request for no extra letters gets the whole wide atlas, not a reduced one. This holds
        // for the first case, while the file is still the one baked above.
        if (c.fromFile && std::string(c.asked) == "") expectSameFonts(atlas, wide);
    }
}

TEST(AtlasMipChain, EachLevelIsTheRoundedMeanOfTheBlockAbove) {
    struct Case {
        int width, height, channels;
        // Sides halve rounding down, but not below 1: 3 x 5 gives 1 x 2, then 1 x 1. A 1 x 1 image
        // has no further levels.
        std::vector<glm::ivec2> sizes;  // of levels 1..
    };
    const Case cases[] = {
        {4, 4, 4, {{2, 2}, {1, 1}}}, {8, 2, 4, {{4, 1}, {2, 1}, {1, 1}}}, {3, 5, 4, {{1, 2}, {1, 1}}}, {1, 1, 4, {}},
        {4, 4, 2, {{2, 2}, {1, 1}}},  // the sprite atlas's grey and alpha
        {5, 3, 2, {{2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " of " << c.channels);
        const std::size_t n = std::size_t(c.channels);
        std::vector<std::uint8_t> pixels(std::size_t(c.width) * c.height * n);
        // As 37 is odd, the values run through all 256 before repeating, so a texel or channel
        // read from the wrong place is likely to show.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37 % 256);
        const auto levels = atlas_cache::mipChain(pixels, c.width, c.height, c.channels);
        ASSERT_EQ(levels.size(), c.sizes.size());
        for (std::size_t l = 0; l < levels.size(); ++l)
            EXPECT_EQ(levels[l].size(), std::size_t(c.sizes[l].x) * c.sizes[l].y * n);
        if (levels.empty()) continue;
        // The first and the last texel of level 1 from their blocks of level 0 (an odd last
        // column or row read twice).
        const int w1 = c.sizes[0].x, h1 = c.sizes[0].y;
        for (glm::ivec2 texel : {glm::ivec2(0, 0), glm::ivec2(w1 - 1, h1 - 1)}) {
            const int x0 = 2 * texel.x, y0 = 2 * texel.y;
            // In a 4-wide image, texel 1 covers columns 2 and 3. The clamp keeps the second column
            // or row inside the image when a side is one texel long.
            const int x1 = std::min(x0 + 1, c.width - 1), y1 = std::min(y0 + 1, c.height - 1);
            for (std::size_t ch = 0; ch < n; ++ch) {
                auto at = [&](int x, int y) { return int(pixels[(std::size_t(y) * c.width + x) * n + ch]); };
                // Adding 2 before dividing by 4 rounds to the nearest whole number, halves upward.
                // In the 4 x 4 case with 4 channels, the first texel's channel 0 averages 0, 148,
                // 80 and 228: (456 + 2) / 4 gives 114.
                EXPECT_EQ(int(levels[0][(std::size_t(texel.y) * w1 + texel.x) * n + ch]),
                          (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4)
                    << "texel " << texel.x << "," << texel.y << " channel " << ch;
            }
        }
    }
}
