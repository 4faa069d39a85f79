/*
 * Draws lists with the real UiRenderer into an offscreen framebuffer and checks the pixels read
 * back. Tests fill a UiDrawList, and most pass it to drawAndRead(), which draws, checks for GL
 * errors and copies the framebuffer into a Pixels. The context, the renderer and the reason for a
 * failed start are static and shared by the suite, so a test that changes GL state or the
 * framebuffer's size puts it back for the next one. Without a GL context the tests are skipped,
 * not failed.
 */
#include "tests/platform/ui/draw/GlContext.h"
#include "tests/platform/ui/draw/SampleScreen.h"
#include "tests/platform/ui/draw/TestAssets.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

using test::uiAssets;

// Side of the square framebuffer in pixels. The rects and probe points in the tests are chosen to
// fit inside it.
constexpr int kSize = 256;

struct Pixels {
    std::vector<uint8_t> data;
    int width = 0;
    // Takes y from the bottom, as the UI does, and does not check the range, so callers stay
    // inside the framebuffer. With a width of 256, pixel (2, 1) starts at byte (256 + 2) * 4 =
    // 1032.
    glm::ivec4 at(int x, int y) const {
        const uint8_t* p = &data[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// One GL context for the whole suite; each test draws a fresh list into a cleared framebuffer.
class UiRendererGl : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // An empty string means ready to draw. The renderer is loaded only once the context is
        // open, since its GL objects need one.
        whyNot = new std::string(gl.open(kSize, kSize));
        if (whyNot->empty() && !renderer.load(uiAssets())) *whyNot = "the UI renderer did not load";
    }
    static void TearDownTestSuite() {
        // The renderer goes first, while its context still exists. It may not be loaded at all if
        // the context or the load failed.
        if (renderer.isLoaded()) renderer.unload();
        gl.close();
        delete whyNot;
    }
    void SetUp() override {
        // The skip returns from here and keeps the test body from running, so no GL call is made
        // without a context.
        if (!whyNot->empty()) GTEST_SKIP() << "no offscreen GL: " << *whyNot;
        gl.clear(glm::vec4(0.0f));
    }

    // Draws over the framebuffer's current size, so it also works after a resize. The error check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    Pixels drawAndRead(const UiDrawList& list) {
        renderer.draw(list, {0, 0, gl.width, gl.height});
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return {gl.read(), gl.width};
    }

    static UiImage imageOf(const char* name, UiRect rect, glm::vec4 colour = glm::vec4(1.0f)) {
        UiImage image;
        image.sprite = findSprite(uiAssets().sprites, name);
        image.rect = rect;
        image.colour = colour;
        return image;
    }

    // gtest builds a new fixture object for each test, so what is to outlive one test must be
    // static.
    static test::OffscreenGl gl;
    static UiRenderer renderer;
    static std::string* whyNot;
};

test::OffscreenGl UiRendererGl::gl;
UiRenderer UiRendererGl::renderer;
std::string* UiRendererGl::whyNot = nullptr;

// The default tolerance allows for rounding to 8 bits: half of 255 is 127.5, which may be stored
// as 127 or 128.
void expectColour(glm::ivec4 actual, glm::ivec4 expected, int tolerance = 3) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

TEST_F(UiRendererGl, AnImageFillsItsRectInItsTint) {
    UiDrawList list;
    list.addImage(uiAssets(), imageOf("white", {40, 30, 100, 60}, {1, 0.5f, 0.25f, 1}));
    Pixels pixels = drawAndRead(list);
    EXPECT_EQ(renderer.lastDrawCalls(), 1);
    expectColour(pixels.at(90, 60), {255, 128, 64, 255});
    expectColour(pixels.at(40, 30), {255, 128, 64, 255});  // the corner pixels belong to it
    expectColour(pixels.at(139, 89), {255, 128, 64, 255});
    // One pixel past each side: the rect covers x 40 to 139 and y 30 to 89. The tolerance is zero,
    // so even a faint bleed over the edge fails.
    for (glm::ivec2 outside : {glm::ivec2(39, 60), glm::ivec2(140, 60), glm::ivec2(90, 29), glm::ivec2(90, 90)}) {
        expectColour(pixels.at(outside.x, outside.y), {0, 0, 0, 0}, 0);
    }
}

TEST_F(UiRendererGl, ATranslucentTintBlendsOverWhatIsThere) {
    gl.clear({0.2f, 0.2f, 0.2f, 1});
    UiDrawList list;
    list.addImage(uiAssets(), imageOf("white", {0, 0, 128, 128}, {0, 0, 1, 0.5f}));
    list.addImage(uiAssets(), imageOf("circle", {128, 128, 128, 128}, {1, 0, 0, 1}));
    Pixels pixels = drawAndRead(list);
    // The premultiplied blue adds 0.5 and half of the 0.2 background stays: 0.5 + 0.1 = 0.6, or
    // 153, while red and green keep 0.1, or about 26. Alpha comes to 0.5 + 0.5 = 1.
    expectColour(pixels.at(64, 64), {26, 26, 153, 255});
    expectColour(pixels.at(192, 192), {255, 0, 0, 255});
    expectColour(pixels.at(130, 130), {51, 51, 51, 255});  // the circle's transparent corner
}

// The atlas keeps grey and alpha only: a grey sprite takes its image's tint, and a house-ad
// picture comes out in its own colours, its grey run through its ramp, each drawn pixel the
// texel under it at one atlas texel a pixel.
TEST_F(UiRendererGl, GreySpritesTakeTheirTintAndPicturesTheirOwnColours) {
    const SpriteAtlas& atlas = uiAssets().sprites;
    struct Case {
        const char* sprite;
        glm::vec4 tint;
    };
    const Case cases[] = {{"cup", {1, 0.5f, 0.25f, 1}},
                          {"ad_cake_party", {1, 1, 1, 1}},
                          {"ad_coin_tower", {1, 1, 1, 1}},
                          {"ad_gift_rush", {0.5f, 0.5f, 0.5f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        const SpriteInfo& sprite = spriteInfo(atlas, findSprite(atlas, c.sprite));
        // Over a fully transparent background, blending adds nothing to the source, so the pixels
        // read back are the shader's own output.
        gl.clear(glm::vec4(0.0f));
        UiDrawList list;
        // One unit per texel, so no texel is blended with its neighbours. From an origin of 64,
        // the sprite may be at most 192 texels on a side to stay within the framebuffer.
        list.addImage(uiAssets(), imageOf(c.sprite, {64, 64, float(sprite.width), float(sprite.height)}, c.tint));
        const Pixels pixels = drawAndRead(list);
        int checked = 0, coloured = 0;
        // Samples every fifth texel in both directions, which keeps the loop short; the check on
        // the count below makes sure that enough were compared.
        for (int y = 2; y < sprite.height; y += 5) {
            for (int x = 2; x < sprite.width; x += 5) {
                const uint8_t* texel = &atlas.pixels[(size_t(sprite.y + y) * atlas.width + sprite.x + x) * kSpriteTexelBytes];
                const float grey = texel[0] / 255.0f, alpha = texel[1] / 255.0f;
                glm::vec4 colour(grey, grey, grey, alpha);
                // Zero means no ramp, and other values are an index plus one, hence the
                // subtraction.
                if (sprite.ramp > 0) {
                    const SpriteRamp& ramp = atlas.ramps[size_t(sprite.ramp - 1)];
                    // Grey is already multiplied by alpha, so dark must be too. A grey of 0 gives
                    // dark * alpha, and a grey equal to alpha gives light * alpha.
                    colour = glm::vec4(ramp.dark * alpha + (ramp.light - ramp.dark) * grey, alpha);
                }
                const glm::vec4 tint(glm::vec3(c.tint) * c.tint.a, c.tint.a);  // premultiplied like the texels
                const glm::ivec4 expected(glm::round(glm::clamp(colour * tint, 0.0f, 1.0f) * 255.0f));
                // Atlas rows run down from the top and the framebuffer's run up, so texel row 0 is
                // found at the top row of the drawn image, 64 + height - 1.
                const glm::ivec4 drawn = pixels.at(64 + x, 64 + sprite.height - 1 - y);  // read back bottom up
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(drawn[ch], expected[ch], 2) << "texel " << x << "," << y << " channel " << ch;
                ++checked;
                coloured += std::abs(drawn.r - drawn.g) > 8 || std::abs(drawn.g - drawn.b) > 8;
            }
        }
        EXPECT_GT(checked, 500);
        // A sprite with a ramp or an uneven tint must show more than 100 clearly coloured pixels,
        // so a grey result cannot pass. For other cases the limit of -1 lets any count through.
        EXPECT_GT(coloured, sprite.ramp > 0 || c.tint.r != c.tint.g ? 100 : -1) << "colours seen";
    }
}

TEST_F(UiRendererGl, NineSlicePanelsKeepRoundCornersAndSquareEdges) {
    UiDrawList list;
    UiImage panel = imageOf("rounded_rect", {20, 60, 216, 120});
    panel.cornerRadius = 40;
    list.addImage(uiAssets(), panel);
    Pixels pixels = drawAndRead(list);
    // The lower left corner's circle has its centre at (60, 100) and a radius of 40. Pixel (22,
    // 62) is about 53 away and so is cut off, while (40, 80) below is about 28 away and so is
    // filled.
    EXPECT_EQ(pixels.at(22, 62).a, 0) << "a rounded corner is cut away";
    EXPECT_EQ(pixels.at(233, 177).a, 0);
    EXPECT_EQ(pixels.at(128, 61).a, 255) << "the middle of an edge is solid";
    EXPECT_EQ(pixels.at(21, 120).a, 255);
    EXPECT_EQ(pixels.at(40, 80).a, 255) << "inside the corner's curve";
}

TEST_F(UiRendererGl, LinearFillsCoverTheirShareOfTheRect) {
    const struct {
        FillMethod method;
        float amount;
        int litPixels;
    } cases[] = {
        {FillMethod::Horizontal, 0.5f, 100 * 100},
        {FillMethod::Horizontal, 0.25f, 50 * 100},
        {FillMethod::Vertical, 0.5f, 200 * 50},
        {FillMethod::None, 0.5f, 200 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " " << c.amount);
        gl.clear(glm::vec4(0.0f));
        UiDrawList list;
        UiImage bar = imageOf("white", {20, 40, 200, 100}, {0, 1, 0, 1});
        bar.fill = c.method;
        bar.fillAmount = c.amount;
        list.addImage(uiAssets(), bar);
        Pixels pixels = drawAndRead(list);
        int lit = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) lit += pixels.at(x, y).g > 128;
        }
        EXPECT_NEAR(lit, c.litPixels, 100);  // one row or column of rounding
        // Probes two pixels to either side of the cut, which pins its place where the count above
        // gives just the area. For 0.25 the cut is at 20 + 50 = 70, so x 68 is lit and x 72 is
        // dark.
        if (c.method == FillMethod::Horizontal) {
            EXPECT_GT(pixels.at(20 + int(200 * c.amount) - 2, 90).g, 250);
            EXPECT_EQ(pixels.at(20 + int(200 * c.amount) + 2, 90).g, 0);
        }
        if (c.method == FillMethod::Vertical) {
            EXPECT_GT(pixels.at(120, 40 + int(100 * c.amount) - 2).g, 250);
            EXPECT_EQ(pixels.at(120, 40 + int(100 * c.amount) + 2).g, 0);
        }
    }
}

TEST_F(UiRendererGl, RadialFillsTurnClockwiseFromTheTop) {
    // Probes 70 pixels from the centre, at angles clockwise from the top, away from the cut.
    const struct {
        float amount;
        std::vector<float> litDegrees, darkDegrees;
    } cases[] = {
        {0.25f, {10, 45, 80}, {100, 180, 270, 350}},
        {0.5f, {20, 90, 160}, {200, 270, 340}},
        {0.75f, {45, 135, 225, 260}, {280, 315, 350}},
        {1.0f, {0, 90, 180, 270, 359}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        gl.clear(glm::vec4(0.0f));
        UiDrawList list;
        UiImage dial = imageOf("circle", {28, 28, 200, 200});
        dial.fill = FillMethod::Radial360;
        dial.fillAmount = c.amount;
        list.addImage(uiAssets(), dial);
        Pixels pixels = drawAndRead(list);
        // Sine gives x and cosine gives y, so 0 degrees points up and 90 degrees to the right, at
        // (198, 128). The distance of 70 stays well within the disc's radius of 100, away from its
        // soft edge.
        auto probe = [&](float degrees) {
            float radians = degrees * 3.14159265f / 180;
            return pixels.at(128 + int(std::lround(70 * std::sin(radians))), 128 + int(std::lround(70 * std::cos(radians))));
        };
        for (float degrees : c.litDegrees) EXPECT_GT(probe(degrees).a, 250) << degrees << " degrees";
        for (float degrees : c.darkDegrees) EXPECT_EQ(probe(degrees).a, 0) << degrees << " degrees";
    }
}

// Warming draws each program over no area: a frame with it is the frame without it, to the byte,
// and the frame's draw count stays the frame's.
TEST_F(UiRendererGl, WarmingUpChangesNoPixel) {
    UiDrawList list;
    UiImage dial = imageOf("circle", {28, 28, 200, 200}, {0.2f, 0.8f, 0.4f, 1});
    dial.fill = FillMethod::Radial360;
    dial.fillAmount = 0.6f;
    list.addImage(uiAssets(), dial);
    list.addImage(uiAssets(), imageOf("white", {10, 10, 60, 30}, {1, 0.5f, 0.25f, 0.5f}));
    const Pixels plain = drawAndRead(list);
    // Taken before the next draw replaces it. The second frame calls draw() directly because
    // warmUp() has to run between the draw and the read.
    const int calls = renderer.lastDrawCalls();
    gl.clear(glm::vec4(0.0f));
    renderer.draw(list, {0, 0, gl.width, gl.height});
    renderer.warmUp({0, 0, gl.width, gl.height});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(gl.read() == plain.data) << "warming drew pixels";
    EXPECT_EQ(renderer.lastDrawCalls(), calls);
}

TEST_F(UiRendererGl, RotationTurnsTheImageAboutItsPivot) {
    UiDrawList list;
    UiImage bar = imageOf("white", {78, 118, 100, 20}, {1, 1, 1, 1});
    // The bar spans x 78 to 178 and y 118 to 138 about a centre of (128, 128). After a quarter
    // turn about the default pivot it spans x 118 to 138 and y 78 to 178, so the first two probes
    // are lit by the turned bar and the last two would be lit only by an unturned one.
    bar.transform.rotation = 3.14159265f / 2;
    list.addImage(uiAssets(), bar);
    Pixels pixels = drawAndRead(list);
    EXPECT_EQ(pixels.at(128, 170).a, 255);
    EXPECT_EQ(pixels.at(128, 86).a, 255);
    EXPECT_EQ(pixels.at(170, 128).a, 0);
    EXPECT_EQ(pixels.at(86, 128).a, 0);
}

TEST_F(UiRendererGl, TextDrawsInsideItsRectWithAFaceAndAnOutline) {
    UiDrawList list;
    UiText text;
    text.rect = {16, 90, 224, 76};
    text.text = "WIN 42";
    text.style.size = 56;
    text.style.colour = {1, 1, 1, 1};
    text.style.outlineColour = {0, 0, 0, 1};
    text.style.outlineWidth = 4;
    text.style.shrinkToFit = true;
    list.addText(uiAssets(), text);
    Pixels pixels = drawAndRead(list);
    int face = 0, outline = 0, strays = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            glm::ivec4 p = pixels.at(x, y);
            if (p.a == 0) continue;
            bool inside = x >= 16 && x < 240 && y >= 90 && y < 166;
            strays += !inside;
            // Counts just the opaque pixels that are nearly white or nearly black. The blended
            // ones between face and outline count as neither, so smooth edges don't affect the
            // result.
            face += p.a > 250 && p.r > 240;
            outline += p.a > 250 && p.r < 20;
        }
    }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(face, 800);
    EXPECT_GT(outline, 400);
    // Letters sit left to right: the middle of the rect's left half and right half both have ink.
    int leftInk = 0, rightInk = 0;
    for (int y = 90; y < 166; ++y) {
        for (int x = 16; x < 240; ++x) (x < 128 ? leftInk : rightInk) += pixels.at(x, y).a > 0;
    }
    EXPECT_GT(leftInk, 300);
    EXPECT_GT(rightInk, 300);
}

// Text's and the radial fills' programs are linked by the first list that has such quads, and
// then draw what the suite's renderer (which has linked them long before) draws.
TEST_F(UiRendererGl, EachKindsProgramIsLinkedByTheFirstListThatHasIt) {
    UiText label;
    label.rect = {16, 90, 224, 76};
    label.text = "WIN 42";
    label.style.size = 56;
    UiImage dial = imageOf("circle", {28, 28, 200, 200});
    dial.fill = FillMethod::Radial360;
    dial.fillAmount = 0.6f;
    struct Step {
        const char* what;
        bool text, radial, picture;
        int linked;  // after the draw
    };
    // The counts build up because a linked program is kept: 1, then text makes 2, the radial fill
    // 3 and the picture 4. The last step uses all kinds again and must link nothing more.
    const Step steps[] = {
        {"sprites alone", false, false, false, 1}, {"text", true, false, false, 2},
        {"a radial fill", true, true, false, 3},   {"a picture", true, false, true, 4},
        {"all again", true, true, true, 4},
    };
    // A second renderer in the same context, with its own count of linked programs, so the suite's
    // renderer can supply the reference picture.
    UiRenderer fresh;
    ASSERT_TRUE(fresh.load(uiAssets()));
    EXPECT_EQ(fresh.linkedPrograms(), 1) << "only the sprites' program before any draw";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        UiDrawList list;
        list.addImage(uiAssets(), imageOf("star", {10, 10, 60, 60}));
        if (step.text) list.addText(uiAssets(), label);
        if (step.radial) list.addImage(uiAssets(), dial);
        if (step.picture) list.addImage(uiAssets(), imageOf("ad_gift_rush", {120, 120, 100, 100}));
        gl.clear(glm::vec4(0.0f));
        const Pixels linkedEarlier = drawAndRead(list);
        // Both renderers start from the same cleared framebuffer, since leftovers of the first
        // draw would blend into the second and spoil the byte comparison.
        gl.clear(glm::vec4(0.0f));
        fresh.draw(list, {0, 0, gl.width, gl.height});
        EXPECT_EQ(fresh.linkedPrograms(), step.linked);
        EXPECT_EQ(gl.read(), linkedEarlier.data);
    }
    fresh.unload();
}

TEST_F(UiRendererGl, DrawingRestoresTheStateItFound) {
    // Sets values of the test's own before drawing, so that finding the same ones afterwards shows
    // they were put back. The odd viewport differs from the one passed to draw().
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(10, 20, 30, 40);
    UiDrawList list;
    for (int i = 0; i < 50; ++i) list.addImage(uiAssets(), imageOf("star", {float(i), float(i), 40, 40}));
    renderer.draw(list, {0, 0, kSize, kSize});
    EXPECT_EQ(renderer.lastDrawCalls(), 1) << "one batch for the whole list";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint source = 0, viewport[4];
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]), glm::ivec4(10, 20, 30, 40));
    // The context is shared, so depth test, culling and viewport return to what the other tests
    // draw with.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, kSize, kSize);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The whole sample screen at the reference size. Set MORSELA_UIDRAW_PNG to a file name to keep
// a picture of it.
TEST_F(UiRendererGl, TheSampleScreenDrawsItsButtonsAndLabels) {
    using test::SampleScreen;
    gl.resize(SampleScreen::kWidth, SampleScreen::kHeight);
    gl.clear({0, 0, 0, 1});
    UiDrawList list;
    SampleScreen(uiAssets(), list).add();
    Pixels pixels = drawAndRead(list);
    // The pixels are already copied along with their width, so the framebuffer can go back to the
    // size the other tests rely on.
    gl.resize(kSize, kSize);
    // One draw call per run of quads of one kind (sprite, text, radial fill, picture), never one
    // per quad.
    const std::vector<UiVertex>& vertices = list.vertices();
    // Reads the kind from the first of a quad's six vertices. The radial test comes first and
    // looks for an amount below 1, so a radial fill that is complete counts as a plain sprite, as
    // with the full badges on the score panel.
    auto kindOf = [&](std::size_t quad) {
        const glm::vec4& params = vertices[quad * 6].params;
        return params.y < 1.0f ? 2 : params.x > 0.5f ? 1 : params.w > 0.5f ? 3 : 0;
    };
    const std::size_t quads = vertices.size() / 6;
    int runs = quads > 0 ? 1 : 0;
    // A new run starts wherever the kind differs from the quad before. Kinds 0, 0, 1, 1, 0 make
    // three runs, because quads must be drawn in list order and the last 0 cannot join the first
    // two.
    for (std::size_t q = 1; q < quads; ++q) runs += kindOf(q) != kindOf(q - 1) ? 1 : 0;
    EXPECT_EQ(renderer.lastDrawCalls(), runs);
    EXPECT_LT(std::size_t(renderer.lastDrawCalls()) * 4, quads);

    if (const char* path = std::getenv("MORSELA_UIDRAW_PNG")) {
        // The rows were read bottom first and a PNG starts at the top, so without the flip the
        // picture would be upside down.
        stbi_flip_vertically_on_write(1);
        EXPECT_TRUE(stbi_write_png(path, SampleScreen::kWidth, SampleScreen::kHeight, 4, pixels.data.data(),
                                   SampleScreen::kWidth * 4));
    }
    // The play button: green away from its label, white letters with a dark green outline.
    const UiRect play = SampleScreen::kPlayButton;
    // 40 units in from the left end and halfway up, which is clear of the label. The loops below
    // leave out 100 units at each end for the same reason, to count the letters and not the
    // button's rim.
    glm::ivec4 side = pixels.at(int(play.x + 40), int(play.y + play.height / 2));
    EXPECT_GT(side.g, 150);
    EXPECT_LT(side.r, 120);
    int white = 0, darkGreen = 0;
    for (int y = int(play.y); y < int(play.y + play.height); ++y) {
        for (int x = int(play.x + 100); x < int(play.x + play.width - 100); ++x) {
            glm::ivec4 p = pixels.at(x, y);
            white += p.r > 240 && p.g > 240 && p.b > 240;
            // The label's outline has green 107 and red 30, which falls in this range. The
            // button's face runs from green 184 to 224, so it is not counted.
            darkGreen += p.g > 80 && p.g < 130 && p.r < 60;
        }
    }
    EXPECT_GT(white, 3000);
    EXPECT_GT(darkGreen, 1000);
    // Off the button, its rounded corner shows the background sky, not the button.
    glm::ivec4 corner = pixels.at(int(play.x - 4), int(play.y + play.height + 4));
    // The sky's blue is about 227 at this height and the button's face has at most 131, so 180
    // separates the two.
    EXPECT_GT(corner.b, 180);
}

}  // namespace
}  // namespace engine
