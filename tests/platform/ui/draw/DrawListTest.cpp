/*
 * Builds images and text into a UiDrawList and checks the resulting vertices on the CPU, with no
 * GL context. A test sets up a UiImage or UiText, adds it with the shared uiAssets(), then reads
 * vertices() back for positions, texture coordinates, colours and shader parameters. Quads take
 * six vertices, so the expected counts are multiples of six, and passes such as shadow, outline
 * and face are found by index ranges. Rects have their origin at the bottom left with y running
 * up, while v in the atlas runs down.
 */
#include "tests/platform/ui/draw/TestAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

using test::uiAssets;

SpriteId sprite(const char* name) { return findSprite(uiAssets().sprites, name); }

UiImage imageOf(const char* name, UiRect rect) {
    UiImage image;
    image.sprite = sprite(name);
    image.rect = rect;
    return image;
}

// Rotation is in radians and turns counterclockwise with y up. The pivot is a fraction of the
// rect: {0, 0} is its bottom-left corner and {0.5f, 0.5f} its centre.
UiTransform transformOf(float rotation, glm::vec2 scale, glm::vec2 pivot) {
    UiTransform transform;
    transform.rotation = rotation;
    transform.scale = scale;
    transform.pivot = pivot;
    return transform;
}

// Starts inside out so that the first vertex sets both corners. An empty range stays inside out
// and so fails expectBounds instead of matching by accident.
struct Bounds {
    glm::vec2 low{1e30f}, high{-1e30f};
};
// Covers count vertices from first, cut off at the end of the list. With first at 0 the default
// count is the largest size_t, so the list's own size wins the min; callers that start later pass
// a count as well.
Bounds boundsOf(const std::vector<UiVertex>& vertices, size_t first = 0, size_t count = size_t(-1)) {
    Bounds b;
    for (size_t i = first; i < std::min(vertices.size(), first + count); ++i) {
        b.low = glm::min(b.low, vertices[i].position);
        b.high = glm::max(b.high, vertices[i].position);
    }
    return b;
}

void expectBounds(const Bounds& b, UiRect r, float tolerance = 1e-3f) {
    EXPECT_NEAR(b.low.x, r.x, tolerance);
    EXPECT_NEAR(b.low.y, r.y, tolerance);
    EXPECT_NEAR(b.high.x, r.x + r.width, tolerance);
    EXPECT_NEAR(b.high.y, r.y + r.height, tolerance);
}

// The tint {1, 0.5, 0, 0.5} must arrive with its colour multiplied by its alpha: 1 * 0.5, 0.5 *
// 0.5 and 0 * 0.5 give {0.5, 0.25, 0}, and alpha stays 0.5. The limits 50 and 40 used for the uv
// lie inside the rect (x from 10 to 110, y from 20 to 70), so they just tell left from right and
// bottom from top.
TEST(UiDrawList, APlainSpriteIsOneQuadOverItsRectWithItsPremultipliedTint) {
    UiDrawList list;
    UiImage image;
    image.rect = {10, 20, 100, 50};
    image.sprite = sprite("circle");
    image.colour = {1, 0.5f, 0, 0.5f};
    list.addImage(uiAssets(), image);
    ASSERT_EQ(list.vertices().size(), 6u);
    expectBounds(boundsOf(list.vertices()), image.rect);
    const SpriteInfo& info = spriteInfo(uiAssets().sprites, image.sprite);
    for (const UiVertex& v : list.vertices()) {
        EXPECT_EQ(v.colour, glm::vec4(0.5f, 0.25f, 0, 0.5f));
        EXPECT_EQ(v.params.x, 0.0f);
        EXPECT_EQ(v.params.y, 1.0f) << "no radial cut";
        // Bottom-left of the rect shows the sprite's bottom-left, which is uv (left, bottom).
        glm::vec2 expectedUv(v.position.x < 50 ? info.uvTopLeft.x : info.uvBottomRight.x,
                             v.position.y < 40 ? info.uvBottomRight.y : info.uvTopLeft.y);
        EXPECT_EQ(v.uv, expectedUv);
    }

    // Both additions go into the same cleared list, first a default SpriteId and then a zero
    // width, so one check at the end covers the two of them.
    list.clear();
    image.sprite = SpriteId{};
    list.addImage(uiAssets(), image);
    image.sprite = sprite("circle");
    image.rect.width = 0;
    list.addImage(uiAssets(), image);
    EXPECT_TRUE(list.vertices().empty()) << "no sprite or no area draws nothing";
}

// Three columns by three rows make nine quads, or 54 vertices. A corner radius of 0 falls back to
// the sprite's own border, 48 here. A radius of 80 does not fit twice into a height of 100, so it
// drops to 50 on both axes; the middle row then has no height and is left out, leaving six quads,
// or 36 vertices.
TEST(UiDrawList, NineSliceCornersKeepTheirSizeAndShrinkOnlyWhenTheRectIsTooSmall) {
    const struct {
        UiRect rect;
        float cornerRadius;
        std::set<float> xs, ys;
        size_t vertices;
    } cases[] = {
        {{0, 0, 400, 100}, 30, {0, 30, 370, 400}, {0, 30, 70, 100}, 54},
        {{0, 0, 400, 200}, 0, {0, 48, 352, 400}, {0, 48, 152, 200}, 54},  // the atlas border
        {{0, 0, 400, 100}, 80, {0, 50, 350, 400}, {0, 50, 100}, 36},      // rows meet: no middle row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cornerRadius);
        UiDrawList list;
        UiImage image = imageOf("rounded_rect", c.rect);
        image.cornerRadius = c.cornerRadius;
        list.addImage(uiAssets(), image);
        ASSERT_EQ(list.vertices().size(), c.vertices);
        // The sets gather the distinct grid lines and are compared exactly. Neighbouring slices
        // must therefore compute the very same float for a shared edge, or an extra entry appears
        // and the sets differ.
        std::set<float> xs, ys;
        for (const UiVertex& v : list.vertices()) {
            xs.insert(v.position.x);
            ys.insert(v.position.y);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
}

TEST(UiDrawList, LinearFillsCutTheGeometryAndItsTextureTogether) {
    const SpriteInfo& info = spriteInfo(uiAssets().sprites, sprite("circle"));
    const struct {
        FillMethod method;
        float amount;
        UiRect expected;
    } cases[] = {
        {FillMethod::Horizontal, 0.25f, {0, 0, 50, 100}},
        {FillMethod::Horizontal, 1.0f, {0, 0, 200, 100}},
        {FillMethod::Vertical, 0.6f, {0, 0, 200, 60}},
        {FillMethod::None, 0.3f, {0, 0, 200, 100}},  // the amount only counts with a method
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " " << c.amount);
        UiDrawList list;
        UiImage image = imageOf("circle", {0, 0, 200, 100});
        image.fill = c.method;
        image.fillAmount = c.amount;
        list.addImage(uiAssets(), image);
        ASSERT_EQ(list.vertices().size(), 6u);
        expectBounds(boundsOf(list.vertices()), c.expected);
        // The fill cuts the right or the top side, so the largest u and the smallest v show where
        // the texture was cut. For the horizontal 0.25 case the expected width is 50 of 200, so u
        // must stop a quarter of the way across the sprite; otherwise the picture would be
        // squeezed into the bar instead of cut.
        float u = 0, v = 1;
        for (const UiVertex& vertex : list.vertices()) u = std::max(u, vertex.uv.x), v = std::min(v, vertex.uv.y);
        EXPECT_NEAR(u, info.uvTopLeft.x + (info.uvBottomRight.x - info.uvTopLeft.x) * c.expected.width / 200, 1e-6);
        EXPECT_NEAR(v, info.uvBottomRight.y + (info.uvTopLeft.y - info.uvBottomRight.y) * c.expected.height / 100, 1e-6);
    }
    UiDrawList empty;
    UiImage nothing = imageOf("circle", {0, 0, 200, 100});
    nothing.fill = FillMethod::Vertical;
    nothing.fillAmount = 0;
    empty.addImage(uiAssets(), nothing);
    EXPECT_TRUE(empty.vertices().empty());
}

TEST(UiDrawList, RadialFillHandsItsAmountAndLocalPositionToTheShader) {
    UiDrawList list;
    UiImage ring = imageOf("ring", {40, 40, 80, 80});
    ring.fill = FillMethod::Radial360;
    ring.fillAmount = 0.3f;
    list.addImage(uiAssets(), ring);
    ASSERT_EQ(list.vertices().size(), 6u);
    // The quad keeps its full size and the cut is left to the shader, which needs the position
    // within the rect from 0 to 1. The vertex at (120, 40), for instance, must carry local (1, 0).
    for (const UiVertex& v : list.vertices()) {
        EXPECT_FLOAT_EQ(v.params.y, 0.3f);
        EXPECT_EQ(v.local, (v.position - glm::vec2(40, 40)) / 80.0f);
    }
}

// The last case fixes the order. Scaling 200 by 100 to 400 by 100 and then turning it a quarter
// about (100, 100) spans x 0 to 100 and y 100 to 500. Turning first would give a box 200 by 200
// instead, since the doubling would then act on the side that was the height.
TEST(UiDrawList, TransformScalesThenRotatesAboutThePivot) {
    const UiRect rect{100, 100, 200, 100};
    const struct {
        UiTransform transform;
        UiRect expected;
    } cases[] = {
        {transformOf(0, {1, 1}, {0.5f, 0.5f}), rect},
        {transformOf(1.5707963f, {1, 1}, {0.5f, 0.5f}), {150, 50, 100, 200}},
        {transformOf(0, {2, 1}, {0, 0}), {100, 100, 400, 100}},
        {transformOf(0, {0.5f, 0.5f}, {0.5f, 0.5f}), {150, 125, 100, 50}},
        {transformOf(3.14159265f, {1, 1}, {0, 0}), {-100, 0, 200, 100}},
        {transformOf(1.5707963f, {2, 1}, {0, 0}), {0, 100, 100, 400}},  // scaled first, then turned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transform.rotation << " " << c.transform.scale.x);
        UiDrawList list;
        UiImage star = imageOf("star", rect);
        star.transform = c.transform;
        list.addImage(uiAssets(), star);
        expectBounds(boundsOf(list.vertices()), c.expected, 1e-3f);
    }
}

TEST(UiDrawList, ShadowAndOutlineGoBehindTheFaceInThatOrder) {
    UiImage button = imageOf("rounded_rect", {100, 100, 400, 150});
    button.colour = {0, 1, 0, 1};
    button.gradient = true;
    button.bottomColour = {0, 0.5f, 0, 1};
    button.cornerRadius = 40;
    button.outlineWidth = 8;
    button.outlineColour = {0, 0.2f, 0, 1};
    button.shadowOffset = {0, -12};
    button.shadowColour = {0, 0, 0, 0.5f};
    UiDrawList list;
    list.addImage(uiAssets(), button);
    ASSERT_EQ(list.vertices().size(), 3 * 54u);
    const std::vector<UiVertex>& v = list.vertices();
    // The outline grows the rect by 8 on all sides, from {100, 100, 400, 150} to {92, 92, 416,
    // 166}. The shadow takes that grown shape and moves it down by 12, so its bottom is at 80.
    expectBounds(boundsOf(v, 0, 54), {92, 80, 416, 166});
    expectBounds(boundsOf(v, 54, 54), {92, 92, 416, 166});
    expectBounds(boundsOf(v, 108, 54), button.rect);
    EXPECT_EQ(v[0].colour, glm::vec4(0, 0, 0, 0.5f));
    EXPECT_EQ(v[54].colour, glm::vec4(0, 0.2f, 0, 1));
    // The inner grid lines must follow the gradient too. At y 140, the top of the lower corners, t
    // is 40 / 150, so green is about 0.633.
    for (size_t i = 108; i < v.size(); ++i) {
        float t = (v[i].position.y - 100) / 150;
        EXPECT_NEAR(v[i].colour.g, 0.5f + 0.5f * t, 1e-5) << "gradient from bottom to top";
    }
    // The corner size becomes 40 + 8 = 48, which puts the inner lines at 92 + 48 = 140 and 508 -
    // 48 = 460. Corners left at 40 would make the outline uneven around the curve.
    std::set<float> outlineXs;
    for (size_t i = 54; i < 108; ++i) outlineXs.insert(v[i].position.x);
    EXPECT_EQ(outlineXs, (std::set<float>{92, 140, 460, 508})) << "the outline's corners grow with it";
}

TEST(UiDrawList, TextDrawsShadowThenOutlineThenFaceEachAsAWholePass) {
    UiText text;
    text.rect = {0, 0, 600, 200};
    text.text = "PLAY";
    text.style.size = 80;
    text.style.colour = {1, 1, 1, 1};
    text.style.outlineColour = {0, 0, 0, 1};
    UiDrawList plain;
    plain.addText(uiAssets(), text);
    ASSERT_EQ(plain.vertices().size(), 4 * 6u);
    for (const UiVertex& v : plain.vertices()) {
        EXPECT_EQ(v.params.x, 1.0f);
        EXPECT_FLOAT_EQ(v.params.z, 0.5f) << "the face ends at the glyph's edge";
        EXPECT_EQ(v.colour, glm::vec4(1.0f));
    }

    text.style.outlineWidth = 6;
    text.style.shadowOffset = {4, -6};
    UiDrawList fancy;
    fancy.addText(uiAssets(), text);
    ASSERT_EQ(fancy.vertices().size(), 3 * 4 * 6u);
    const FontAtlas& fonts = uiAssets().fonts;
    // Turns the outline width into a distance field threshold: 6 units at size 80 become pixels at
    // the baked size, then field steps. The result is taken off 0.5 because a lower threshold lets
    // the shape reach further out.
    float outlineEdge = 0.5f - 6 * fonts.bakeSize / 80 * fonts.fieldPerPixel;
    // The passes list the glyphs in the same order, 24 vertices a pass, so index i is the same
    // corner of the same letter in all three and can be compared directly.
    for (size_t i = 0; i < 24; ++i) {
        const UiVertex& shadow = fancy.vertices()[i];
        const UiVertex& outline = fancy.vertices()[24 + i];
        const UiVertex& face = fancy.vertices()[48 + i];
        EXPECT_EQ(shadow.position, face.position + glm::vec2(4, -6));
        EXPECT_NEAR(glm::distance(shadow.colour, glm::vec4(0, 0, 0, 0.35f)), 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(shadow.params.z, outlineEdge) << "the shadow has the outlined shape";
        EXPECT_EQ(outline.position, face.position);
        EXPECT_EQ(outline.colour, glm::vec4(0, 0, 0, 1));
        EXPECT_FLOAT_EQ(outline.params.z, outlineEdge);
        EXPECT_FLOAT_EQ(face.params.z, 0.5f);
        EXPECT_EQ(face.uv, plain.vertices()[i].uv);
    }
    // A wider outline never reaches past the field's padding.
    text.style.outlineWidth = 40;
    UiDrawList wide;
    wide.addText(uiAssets(), text);
    // Vertex 0 belongs to the shadow, which still has its offset and uses the outline's threshold,
    // so it shows the limit placed on the wide outline.
    EXPECT_GT(wide.vertices()[0].params.z, 0.05f);
}

}  // namespace
}  // namespace engine
