/*
 * Reads the built sprite atlas texel by texel and compares it with its own sprite records. The
 * tests share one constant atlas from uiAssets(), so they can run in any order. A texel's first
 * byte is its premultiplied grey and its second is its alpha. Shapes are probed through alphaAt,
 * which counts y upwards within a sprite, while the gutter and white-sprite tests index atlas rows
 * directly, counting downwards.
 */
#include "tests/platform/ui/draw/TestAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace engine {
namespace {

using test::uiAssets;

// Alpha (0..1) of sprite texel (x, y), counted from the sprite's bottom-left like the recipes.
float alphaAt(const SpriteAtlas& atlas, const SpriteInfo& sprite, int x, int y) {
    // Atlas rows run down from the sprite's top, so y is flipped: for a sprite 128 high at
    // sprite.y 10, y = 0 reads row 137 and y = 127 reads row 10.
    int row = sprite.y + (sprite.height - 1 - y);
    // No bounds are checked, so x and y must lie within the sprite or a neighbour's texel is read.
    return atlas.pixels[(size_t(row) * atlas.width + sprite.x + x) * kSpriteTexelBytes + 1] / 255.0f;
}

// Shapes with a hole, such as the ring, take the hole's middle as their outside pixel and a point
// on the band as the inside one. The points are in the sprite's own pixels, so drawing a sprite at
// another size means moving them.
struct Probe {
    const char* name;
    glm::ivec2 inside, outside;  // sprite pixels, y up
};

// Every sprite the game relies on, with one pixel well inside its shape and one well outside.
const Probe kProbes[] = {
    {"rounded_rect", {64, 64}, {3, 3}}, {"circle", {64, 64}, {6, 6}},     {"ring", {64, 118}, {64, 64}},
    {"tick", {52, 38}, {90, 30}},       {"cross", {64, 64}, {64, 108}},   {"star", {64, 60}, {64, 10}},
    {"heart", {64, 66}, {64, 118}},     {"hand", {66, 42}, {110, 110}},   {"arrow", {42, 64}, {100, 110}},
    {"knife", {68, 84}, {100, 30}},     {"cup", {56, 58}, {120, 120}},    {"plate", {64, 64}, {4, 4}},
    {"banner_frame", {64, 64}, {2, 2}}, {"bar", {64, 32}, {2, 2}},        {"soft_rect", {64, 64}, {2, 2}},
    {"lock", {64, 38}, {10, 120}},      {"play", {60, 64}, {110, 110}},   {"gear", {64, 100}, {64, 64}},
    {"shield", {64, 64}, {10, 10}},     {"coin", {64, 64}, {4, 4}},       {"video", {50, 64}, {50, 110}},
    {"restart", {64, 24}, {64, 64}},    {"speaker", {28, 64}, {28, 110}}, {"close", {64, 20}, {64, 64}},
    {"badge", {64, 64}, {4, 4}},        {"minus", {64, 64}, {64, 100}},   {"soft_circle", {64, 64}, {2, 2}},
};

TEST(SpriteAtlas, EachSpriteIsOpaqueInsideItsShapeAndClearOutside) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(probe.name);
        SpriteId id = findSprite(atlas, probe.name);
        // The id is used for a lookup next, so a missing name ends the test here and the later
        // probes don't run.
        ASSERT_TRUE(id.isValid());
        const SpriteInfo& sprite = spriteInfo(atlas, id);
        // In bytes, inside means an alpha of at least 243 and outside at most 5.
        EXPECT_GT(alphaAt(atlas, sprite, probe.inside.x, probe.inside.y), 0.95f);
        EXPECT_LT(alphaAt(atlas, sprite, probe.outside.x, probe.outside.y), 0.02f);
    }
}

TEST(SpriteAtlas, NamesListTheAtlasInOrderAndUnknownNamesAreInvalid) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    // The loop indexes both lists with the same i, so their sizes have to match first.
    ASSERT_EQ(spriteNames().size(), atlas.sprites.size());
    for (size_t i = 0; i < atlas.sprites.size(); ++i) {
        EXPECT_EQ(atlas.sprites[i].name, spriteNames()[i]);
        // An id's index is one more than the sprite's position: the first sprite has 1, and no
        // sprite has 0.
        EXPECT_EQ(findSprite(atlas, spriteNames()[i]).index, i + 1);
    }
    EXPECT_FALSE(findSprite(atlas, "no_such_sprite").isValid());
}

TEST(SpriteAtlas, SpritesSitInsideTheAtlasApartFromEachOtherWithClearGutters) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    // The loops below index pixels directly and rely on this size.
    ASSERT_EQ(atlas.pixels.size(), size_t(atlas.width) * atlas.height * kSpriteTexelBytes);
    for (size_t i = 0; i < atlas.sprites.size(); ++i) {
        const SpriteInfo& a = atlas.sprites[i];
        SCOPED_TRACE(a.name);
        // A sprite at x = 0 would make the gutter loops below read column -1, so one free texel is
        // required on each side before they run.
        ASSERT_GE(a.x, 1);
        ASSERT_GE(a.y, 1);
        ASSERT_LE(a.x + a.width + 1, atlas.width);
        ASSERT_LE(a.y + a.height + 1, atlas.height);
        for (size_t j = i + 1; j < atlas.sprites.size(); ++j) {
            const SpriteInfo& b = atlas.sprites[j];
            // The strict comparison demands a free texel between neighbours: a sprite at x = 1 and
            // 10 wide ends in column 10, so the next may start at 12 but not at 11. Being apart on
            // one axis is enough.
            bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << "overlaps " << b.name;
        }
        // The ring of texels just outside the sprite stays transparent, so filtering never bleeds.
        for (int x = a.x - 1; x <= a.x + a.width; ++x) {
            // The rows above and below include the four corners, so the loop over the side columns
            // can leave them out.
            for (int y : {a.y - 1, a.y + a.height})
                EXPECT_EQ(atlas.pixels[(size_t(y) * atlas.width + x) * kSpriteTexelBytes + 1], 0);
        }
        for (int y = a.y; y < a.y + a.height; ++y) {
            for (int x : {a.x - 1, a.x + a.width})
                EXPECT_EQ(atlas.pixels[(size_t(y) * atlas.width + x) * kSpriteTexelBytes + 1], 0);
        }
    }
}

// The atlas and its mip chain stay on the GPU for the whole run: little beyond the sprites and
// their gutters may be empty (the rows' and the height's rounding), and every sprite's UVs
// still frame exactly its texels.
TEST(SpriteAtlas, PacksTightlyAndUvsFrameEachSprite) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    constexpr int kGutter = 4;
    double used = 0;
    // The gutter counts once per axis, not once per side: a 128 by 128 sprite is charged 132 by
    // 132 texels.
    for (const SpriteInfo& sprite : atlas.sprites) used += double(sprite.width + kGutter) * (sprite.height + kGutter);
    EXPECT_LE(double(atlas.width) * atlas.height, used * 1.12) << atlas.width << "x" << atlas.height;
    EXPECT_EQ(atlas.height % 16, 0);
    const glm::vec2 size(atlas.width, atlas.height);
    for (const SpriteInfo& sprite : atlas.sprites) {
        if (sprite.name == "white") continue;  // samples only its middle
        SCOPED_TRACE(sprite.name);
        // The comparison is exact, so UVs inset by even half a texel fail.
        EXPECT_EQ(sprite.uvTopLeft * size, glm::vec2(sprite.x, sprite.y));
        EXPECT_EQ(sprite.uvBottomRight * size, glm::vec2(sprite.x + sprite.width, sprite.y + sprite.height));
    }
}

TEST(SpriteAtlas, TexelsArePremultipliedGreysAndShapeEdgesAreAntialiased) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    // A premultiplied grey can't exceed its alpha: a grey of 200 at alpha 128 is stored as about
    // 100.
    for (size_t i = 0; i < atlas.pixels.size(); i += kSpriteTexelBytes)
        ASSERT_LE(atlas.pixels[i], atlas.pixels[i + 1]) << "texel " << i / kSpriteTexelBytes;
    // Sprites are greys for an image's colour to tint, but for the house-ad pictures, which
    // each have a ramp of their own colours.
    std::vector<int> ramps;
    for (const SpriteInfo& sprite : atlas.sprites) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        const bool ownColours = sprite.name.rfind("ad_", 0) == 0;
        if (!ownColours) {
            EXPECT_EQ(sprite.ramp, 0) << sprite.name;
            continue;
        }
        ASSERT_GE(sprite.ramp, 1) << sprite.name;
        ASSERT_LE(sprite.ramp, int(atlas.ramps.size())) << sprite.name;
        // Ramp numbers start at 1, with 0 for no ramp, so ramp 1 is ramps[0]. The two asserts
        // above keep the index in range.
        const SpriteRamp& ramp = atlas.ramps[size_t(sprite.ramp - 1)];
        EXPECT_GT(glm::length(ramp.light - ramp.dark), 0.3f) << sprite.name;
        EXPECT_NE(ramp.dark, glm::vec3(ramp.dark.x)) << sprite.name << "'s dark end is a colour, not a grey";
        ramps.push_back(sprite.ramp);
    }
    // Adding or removing a picture changes this list.
    EXPECT_EQ(ramps, (std::vector<int>{1, 2, 3})) << "one ramp a picture, numbered in atlas order";
    EXPECT_LE(atlas.ramps.size(), size_t(kMaxSpriteRamps));
    for (const SpriteInfo& sprite : atlas.sprites) {
        if (sprite.name == "white") continue;
        SCOPED_TRACE(sprite.name);
        int partial = 0, opaque = 0;
        for (int y = 0; y < sprite.height; ++y) {
            for (int x = 0; x < sprite.width; ++x) {
                float a = alphaAt(atlas, sprite, x, y);
                // Alpha bytes 26 to 229 count as partial and 230 upwards as opaque; fainter texels
                // count as neither.
                partial += a > 0.1f && a < 0.9f;
                opaque += a >= 0.9f;
            }
        }
        EXPECT_GE(partial, 40);  // a hard-edged shape would have next to none
        // A twentieth of the area, in whole numbers: 819 texels for a 128 by 128 sprite.
        EXPECT_GE(opaque, sprite.width * sprite.height / 20);
    }
}

TEST(SpriteAtlas, PanelSpritesAreNineSliceAndTheWhiteSpriteSamplesItsMiddle) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    for (const char* name : {"rounded_rect", "banner_frame", "bar", "soft_rect"}) {
        const SpriteInfo& sprite = spriteInfo(atlas, findSprite(atlas, name));
        EXPECT_GT(sprite.border, 0) << name;
        // Opposite borders may meet but not cross on the shorter side: a sprite 128 by 64 allows
        // at most 32.
        EXPECT_LE(sprite.border * 2, float(std::min(sprite.width, sprite.height))) << name;
    }
    EXPECT_EQ(spriteInfo(atlas, findSprite(atlas, "star")).border, 0);
    const SpriteInfo& white = spriteInfo(atlas, findSprite(atlas, "white"));
    // With both corners at one point, a quad of any size samples the same spot.
    EXPECT_EQ(white.uvTopLeft, white.uvBottomRight);
    // v grows downwards like the atlas rows, so no flip is needed here.
    int x = int(white.uvTopLeft.x * atlas.width), y = int(white.uvTopLeft.y * atlas.height);
    EXPECT_EQ(atlas.pixels[(size_t(y) * atlas.width + x) * kSpriteTexelBytes + 1], 255);
}

}  // namespace
}  // namespace engine
