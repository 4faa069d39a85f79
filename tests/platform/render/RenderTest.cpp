// The GL renderer, drawn offscreen and probed pixel by pixel. Colours are checked against what
// the frame asked for; lit colours only by comparison, so the look can be tuned freely.
#include "platform/render/Render.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gpu = new GpuContext;
        GpuContextDesc desc;
        desc.mode = GpuMode::Offscreen;
        desc.width = 90;
        desc.height = 160;
        if (!gpu->create(desc)) {
            skipReason = "no offscreen GL context: " + gpu->error();
            return;
        }
        renderer = new Renderer;
        if (!renderer->create()) skipReason = "the renderer does not start: " + renderer->error();
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete gpu;
        renderer = nullptr;
        gpu = nullptr;
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        gpu->resize(90, 160);
    }

    // A frame looking at the origin from +z, with a flat background.
    static RenderFrame frameFor(glm::ivec2 size) {
        RenderFrame frame;
        frame.viewport = {0, 0, size.x, size.y};
        frame.background = {kSky, kSky};
        frame.camera.view = glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0), glm::vec3(0, 1, 0));
        frame.camera.projection = glm::perspective(glm::radians(40.0f), float(size.x) / float(size.y), 0.1f, 50.0f);
        return frame;
    }

    static MeshDraw object(MeshShape shape, glm::vec3 position, glm::vec4 color, float scale = 1.0f) {
        MeshDraw draw;
        draw.mesh = {shape};
        draw.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
        draw.material.color = color;
        return draw;
    }

    // The shadow tests' scene: a floor at y 0 seen from above and in front, a ball resting on it.
    static RenderFrame floorFrame(glm::ivec2 size) {
        RenderFrame frame = frameFor(size);
        frame.camera.view = glm::lookAt(glm::vec3(0, 5, 5), glm::vec3(0), glm::vec3(0, 1, 0));
        frame.shadows.floorY = 0.0f;
        return frame;
    }
    static MeshDraw floorPlane() { return object(MeshShape::Plane, {0, 0, 0}, {0.95f, 0.9f, 0.8f, 1}, 20.0f); }
    static MeshDraw ballOnFloor() { return object(MeshShape::Sphere, {0, 0.5f, 0}, {0.3f, 0.6f, 1.0f, 1}); }

    void draw(const RenderFrame& frame) {
        gpu->beginFrame();
        renderer->drawFrame(frame);
        pixels = gpu->readPixels();
        size = gpu->drawableSize();
    }

    // x from the left, y from the top.
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(size.x) + std::size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Where a world point lands, in the same pixel coordinates.
    glm::ivec2 project(const RenderFrame& frame, glm::vec3 world) const {
        const glm::vec4 clip = frame.camera.projection * frame.camera.view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const float x = float(frame.viewport.x) + (ndc.x * 0.5f + 0.5f) * float(frame.viewport.width);
        const float y = float(frame.viewport.y) + (ndc.y * 0.5f + 0.5f) * float(frame.viewport.height);
        return {int(x), size.y - 1 - int(y)};
    }
    int countDifferentFrom(Rgb colour, int tolerance = 6) const {
        int count = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (!near(at(x, y), colour, tolerance)) ++count;
        return count;
    }
    static bool near(Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb bytes(glm::vec4 c) { return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}; }
    static int brightness(Rgb c) { return c.r + c.g + c.b; }

    static constexpr glm::vec4 kSky{0.60f, 0.80f, 0.95f, 1.0f};
    static inline GpuContext* gpu = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline std::string skipReason;
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size{0};
};

#define EXPECT_RGB_NEAR(actual, expected, tolerance)                                                           \
    EXPECT_TRUE(near(actual, expected, tolerance))                                                             \
        << "got " << (actual).r << "," << (actual).g << "," << (actual).b << " wanted " << (expected).r << "," \
        << (expected).g << "," << (expected).b

TEST_F(RenderTest, BackgroundIsAVerticalGradientFromBottomToTop) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    frame.background = {{0.9f, 0.5f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}};
    draw(frame);
    EXPECT_RGB_NEAR(at(45, 0), bytes(frame.background.top), 4);
    EXPECT_RGB_NEAR(at(45, 159), bytes(frame.background.bottom), 4);
    const Rgb middle = at(45, 80);
    EXPECT_RGB_NEAR(middle, bytes(0.5f * (frame.background.top + frame.background.bottom)), 8);
    EXPECT_RGB_NEAR(at(0, 80), middle, 2);  // the same across a row
}

// A frame of nothing but the background skips the edge filter (a software rasterizer's
// smoothing), which must then have changed nothing: the same gradient with a mesh behind the
// camera, which goes through the filter and covers no pixel, is the same to the byte.
TEST_F(RenderTest, ABackgroundAloneLooksTheSameWithoutTheEdgeFilter) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    frame.background = {{0.78f, 0.72f, 1.0f, 1}, {0.98f, 0.84f, 0.78f, 1}};  // the loading screen's
    draw(frame);
    EXPECT_FALSE(renderer->stats().filtered);
    const std::vector<std::uint8_t> alone = pixels;
    frame.meshes.push_back(object(MeshShape::Sphere, {0, 0, 12}, {0.9f, 0.3f, 0.3f, 1}));
    draw(frame);
    EXPECT_EQ(renderer->stats().meshDraws, 1);
    if (gpu->samples() == 0) { EXPECT_TRUE(renderer->stats().filtered) << "a mesh's frame is not filtered"; }
    EXPECT_EQ(pixels, alone);
}

TEST_F(RenderTest, LitObjectAppearsWhereTheCameraPutsItBrighterOnItsLitSide) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    const glm::vec3 centre(0.6f, -0.8f, 0.0f);
    frame.meshes.push_back(object(MeshShape::Sphere, centre, {0.9f, 0.3f, 0.3f, 1}, 1.2f));
    draw(frame);
    const glm::ivec2 middle = project(frame, centre);
    const Rgb sky = bytes(kSky);
    EXPECT_FALSE(near(at(middle.x, middle.y), sky, 20)) << "no object at its projected centre";
    EXPECT_GT(at(middle.x, middle.y).r, at(middle.x, middle.y).b + 40);
    // Well away from it, only the background.
    const glm::ivec2 off = project(frame, centre + glm::vec3(-1.4f, 1.4f, 0));
    EXPECT_RGB_NEAR(at(off.x, off.y), sky, 3);
    // The key light comes from the upper left: that side is brighter than the lower right.
    const glm::ivec2 lit = project(frame, centre + glm::vec3(-0.3f, 0.3f, 0.35f));
    const glm::ivec2 dark = project(frame, centre + glm::vec3(0.3f, -0.3f, 0.35f));
    EXPECT_GT(brightness(at(lit.x, lit.y)), brightness(at(dark.x, dark.y)) + 60);
}

TEST_F(RenderTest, LetterboxBarsSurroundTheViewportAtAnySize) {
    const glm::vec4 bar{0.1f, 0.05f, 0.15f, 1};
    for (glm::ivec2 drawable : {glm::ivec2(160, 160), glm::ivec2(72, 200)}) {
        SCOPED_TRACE(std::to_string(drawable.x) + "x" + std::to_string(drawable.y));
        gpu->resize(drawable.x, drawable.y);
        // Fit 9:16 inside, centred.
        int width = drawable.x, height = drawable.x * 16 / 9;
        if (height > drawable.y) {
            height = drawable.y;
            width = drawable.y * 9 / 16;
        }
        RenderFrame frame = frameFor({width, height});
        frame.viewport = {(drawable.x - width) / 2, (drawable.y - height) / 2, width, height};
        frame.barColor = bar;
        draw(frame);
        ASSERT_EQ(size, drawable);
        const int left = frame.viewport.x, top = drawable.y - frame.viewport.y - height;
        for (int y = 0; y < drawable.y; ++y) {
            for (int x = 0; x < drawable.x; ++x) {
                const bool inside = x >= left && x < left + width && y >= top && y < top + height;
                if (!inside) {
                    ASSERT_TRUE(near(at(x, y), bytes(bar), 1)) << "bar pixel " << x << "," << y;
                } else {
                    ASSERT_TRUE(near(at(x, y), bytes(kSky), 2)) << "viewport pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(RenderTest, ParticleBurstShowsColouredPixels) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    frame.background = {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    draw(frame);
    const Rgb grey = at(45, 80);
    EXPECT_EQ(countDifferentFrom(grey), 0);

    for (ParticleKind kind : {ParticleKind::Confetti, ParticleKind::Explosion, ParticleKind::Puff}) {
        ParticleSettings settings;
        settings.kind = kind;
        settings.seed = 4;
        ParticleSystem burst(settings);
        burst.play();
        for (int i = 0; i < 6; ++i) burst.update(1.0f / 60.0f);
        frame.particles = {&burst};
        draw(frame);
        EXPECT_GT(countDifferentFrom(grey, 20), 40) << "kind " << int(kind);
        EXPECT_EQ(renderer->stats().particleSprites, int(burst.liveCount()));
    }

    // Screen-space particles land in canvas units: a burst at the canvas's top left corner.
    ParticleSettings corner;
    corner.kind = ParticleKind::Puff;
    corner.screenSpace = true;
    corner.origin = {100, 1820, 0};
    corner.scale = 400.0f;
    ParticleSystem puff(corner);
    puff.play();
    frame.particles = {&puff};
    draw(frame);
    EXPECT_FALSE(near(at(8, 8), grey, 20));
    EXPECT_RGB_NEAR(at(80, 150), grey, 2);
}

TEST_F(RenderTest, BlendWeightChangesTheSilhouette) {
    const Rgb sky = bytes(kSky);
    for (Deformation deformation : {Deformation::Squash, Deformation::Split, Deformation::PressIn, Deformation::Stretch,
                                    Deformation::Bend, Deformation::Pop}) {
        SCOPED_TRACE(deformationName(deformation));
        RenderFrame frame = frameFor(gpu->drawableSize());
        MeshDraw draw = object(MeshShape::Sphere, {0, 0, 0}, {1.0f, 0.8f, 0.2f, 1}, 1.6f);
        draw.deformation = deformation;
        frame.meshes = {draw};
        auto silhouette = [&](float weight) {
            frame.meshes[0].blendWeight = weight;
            this->draw(frame);
            std::vector<bool> covered;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) covered.push_back(!near(at(x, y), sky, 6));
            return covered;
        };
        const std::vector<bool> base = silhouette(0.0f), half = silhouette(50.0f), full = silhouette(100.0f);
        const auto count = [](const std::vector<bool>& v) { return int(std::count(v.begin(), v.end(), true)); };
        auto changed = [](const std::vector<bool>& a, const std::vector<bool>& b) {
            int n = 0;
            for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
            return n;
        };
        EXPECT_GT(count(base), 1500);
        EXPECT_GT(changed(base, full), count(base) / 10) << "silhouette barely moved";
        EXPECT_GT(changed(base, half), 0);
        EXPECT_GT(changed(half, full), 0);
        // Rows and columns the silhouette spans: its height and width in pixels.
        auto extent = [&](const std::vector<bool>& v) {
            glm::ivec2 lo(size), hi(-1);
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    if (v[std::size_t(y * size.x + x)]) {
                        lo = glm::min(lo, glm::ivec2(x, y));
                        hi = glm::max(hi, glm::ivec2(x, y));
                    }
            return hi - lo + 1;
        };
        if (deformation == Deformation::Squash) {
            // Half as tall and about 1.4 times as wide: its area lands on three quarters, where
            // how the edges are smoothed would decide a comparison, so its height and width are
            // checked instead.
            EXPECT_LT(extent(full).y, extent(base).y * 6 / 10);
            EXPECT_GT(extent(full).x, extent(base).x * 12 / 10);
        }
        if (deformation == Deformation::Pop) { EXPECT_LT(count(full), count(base) * 3 / 4); }
        if (deformation == Deformation::Stretch) { EXPECT_GT(count(full), count(base) * 11 / 10); }
    }
}

TEST_F(RenderTest, TransparentObjectsBlendOverOpaqueOnesWhateverTheListOrder) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    MeshDraw glass = object(MeshShape::Cube, {0, 0, 1}, {0.0f, 0.0f, 1.0f, 0.5f}, 1.0f);
    MeshDraw wall = object(MeshShape::Cube, {0, 0, -1}, {1.0f, 0.0f, 0.0f, 1.0f}, 3.0f);
    glass.material.unlit = wall.material.unlit = true;
    frame.meshes = {glass, wall};  // the see-through one first: the renderer must reorder
    draw(frame);
    const Rgb mixed = at(45, 80);
    EXPECT_RGB_NEAR(mixed, (Rgb{128, 0, 128}), 4);
    // Where only the wall is, it is pure red.
    const glm::ivec2 wallOnly = project(frame, {1.2f, 1.2f, 0.5f});
    EXPECT_RGB_NEAR(at(wallOnly.x, wallOnly.y), (Rgb{255, 0, 0}), 2);

    // Two transparent layers: the nearer one ends on top, so green dominates.
    MeshDraw nearGreen = object(MeshShape::Cube, {0, 0, 2}, {0.0f, 1.0f, 0.0f, 0.5f}, 0.5f);
    nearGreen.material.unlit = true;
    frame.meshes = {nearGreen, glass, wall};
    draw(frame);
    const Rgb layered = at(45, 80);
    EXPECT_GT(layered.g, layered.b);
    EXPECT_GT(layered.b, 20);
}

TEST_F(RenderTest, ContactShadowDarkensTheFloorUnderACaster) {
    RenderFrame frame = floorFrame(gpu->drawableSize());
    MeshDraw floor = floorPlane();
    MeshDraw ball = ballOnFloor();
    frame.meshes = {floor, ball};
    draw(frame);
    const glm::ivec2 beside = project(frame, {0.55f, 0.0f, 0.3f});  // just off the ball's foot
    const int unshadowed = brightness(at(beside.x, beside.y));
    const Rgb farBefore = at(2, 2);
    frame.meshes[1].castsShadow = true;
    draw(frame);
    EXPECT_EQ(renderer->stats().shadowDraws, 1);
    EXPECT_LT(brightness(at(beside.x, beside.y)), unshadowed - 30);
    EXPECT_RGB_NEAR(at(2, 2), farBefore, 2);  // the rest of the floor is untouched
}

// Back faces are culled only where none can show: a closed shape seen from outside. From inside
// a shape, under a plane or through a split, the back faces are what the camera sees.
TEST_F(RenderTest, BackFacesAreCulledOnlyWhereTheyCannotShow) {
    const Rgb sky = bytes(kSky);
    const glm::vec4 red{0.9f, 0.2f, 0.2f, 1.0f};
    MeshDraw ball = object(MeshShape::Sphere, {0, 0, 0}, red);
    MeshDraw room = object(MeshShape::Sphere, {0, 0, 0}, red, 20.0f);  // the camera at z 6 is inside
    MeshDraw grazed = object(MeshShape::Sphere, {0, 0, 5.4f}, red);    // the near plane cuts into it
    MeshDraw ceiling = object(MeshShape::Plane, {0, 0, 0}, red, 20.0f);
    ceiling.model = glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0, 0}), glm::radians(-90.0f), {1, 0, 0});
    ceiling.model = glm::scale(ceiling.model, glm::vec3(20.0f));  // facing away from the camera
    MeshDraw split = ball;
    split.deformation = Deformation::Split;
    split.blendWeight = 100.0f;
    const struct {
        const char* name;
        MeshDraw mesh;
        bool culled;
    } cases[] = {
        {"a ball seen from outside", ball, true},
        {"inside a ball", room, false},
        {"a ball the near plane cuts", grazed, false},
        {"a plane seen from behind", ceiling, false},
        {"a split ball", split, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame frame = frameFor(gpu->drawableSize());
        frame.meshes = {c.mesh};
        draw(frame);
        EXPECT_EQ(renderer->stats().meshDraws, 1);
        EXPECT_EQ(renderer->stats().culledDraws, c.culled ? 1 : 0);
        EXPECT_GT(countDifferentFrom(sky, 20), 400) << "the mesh hardly shows";
    }
}

TEST_F(RenderTest, MeshesAreCachedPerShapeParametersAndDeformation) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    Renderer fresh;
    ASSERT_TRUE(fresh.create()) << fresh.error();
    MeshDraw a = object(MeshShape::Sphere, {0, 0, 0}, {1, 1, 1, 1});
    MeshDraw b = a, c = a, d = a;
    b.model = glm::translate(b.model, {1, 0, 0});
    c.deformation = Deformation::Squash;
    d.mesh.segments = 12;
    frame.meshes = {a, b, c, d, a};
    gpu->beginFrame();
    fresh.drawFrame(frame);
    fresh.drawFrame(frame);
    EXPECT_EQ(fresh.cachedMeshCount(), 3u);
    EXPECT_EQ(fresh.stats().meshDraws, 5);
}

// Frames of nothing but the background warm the driver, one pass each after the first: those
// frames keep their pixels to the byte, and a frame with every kind of pass (opaque and
// transparent meshes, a shadow, world and screen-space particles) drawn after the warming is the
// same to the byte as from a renderer that never warmed, so no warming state leaks into a frame.
TEST_F(RenderTest, WarmingTheDriverChangesNoPixel) {
    RenderFrame background = frameFor(gpu->drawableSize());
    background.viewport = {0, 12, 90, 136};  // letterboxed: the view does not start at the corner
    background.background = {{0.78f, 0.72f, 1.0f, 1}, {0.98f, 0.84f, 0.78f, 1}};
    RenderFrame busy = background;
    busy.camera.view = glm::lookAt(glm::vec3(0, 4, 6), glm::vec3(0), glm::vec3(0, 1, 0));
    busy.shadows.floorY = 0.0f;
    busy.meshes = {floorPlane(), object(MeshShape::Sphere, {-0.6f, 0.5f, 0}, {0.3f, 0.6f, 1.0f, 1}),
                   object(MeshShape::RoundedBox, {0.7f, 0.5f, 0.4f}, {1.0f, 0.5f, 0.3f, 0.5f})};
    busy.meshes[1].castsShadow = true;
    ParticleSettings world, screen;
    world.kind = ParticleKind::Sparkle;
    world.origin = {0, 1, 0};
    screen.kind = ParticleKind::Confetti;
    screen.screenSpace = true;
    screen.origin = {540, 1600, 0};
    screen.scale = 600.0f;
    ParticleSystem sparkle(world), confetti(screen);
    for (ParticleSystem* burst : {&sparkle, &confetti}) {
        burst->play();
        for (int i = 0; i < 20; ++i) burst->update(1.0f / 60.0f);
    }
    busy.particles = {&sparkle, &confetti};

    auto drawWith = [&](Renderer& which, const RenderFrame& frame) {
        gpu->beginFrame();
        which.drawFrame(frame);
        return gpu->readPixels();
    };
    Renderer cold;
    ASSERT_TRUE(cold.create()) << cold.error();
    const std::vector<std::uint8_t> unwarmed = drawWith(cold, busy);

    Renderer warming;
    ASSERT_TRUE(warming.create()) << warming.error();
    const std::vector<std::uint8_t> first = drawWith(warming, background);
    EXPECT_FALSE(warming.stats().spare) << "the first frame, which a start waits for, has no time to spare";
    EXPECT_EQ(warming.stats().warmPass, -1);
    for (int pass = 0; pass < 4; ++pass) {
        EXPECT_TRUE(drawWith(warming, background) == first) << "warming pass " << pass << " changed the frame";
        EXPECT_TRUE(warming.stats().spare);
        EXPECT_EQ(warming.stats().warmPass, pass);
    }
    EXPECT_TRUE(drawWith(warming, background) == first);
    EXPECT_EQ(warming.stats().warmPass, -1) << "every pass is warmed once";
    EXPECT_TRUE(drawWith(warming, busy) == unwarmed) << "a frame after the warming differs from one without";
    EXPECT_EQ(warming.stats().meshDraws, 3);
    EXPECT_EQ(warming.stats().shadowDraws, 1);
    EXPECT_GT(warming.stats().particleSprites, 0);
    EXPECT_FALSE(warming.stats().spare);
}

// A program is linked by the first frame that draws with it (each costs a software rasterizer
// memory that stays), and a program linked in the middle of a frame draws what one linked long
// before does: a fresh renderer's frames match the suite's, which has drawn everything before.
TEST_F(RenderTest, EachProgramIsLinkedByTheFirstFrameThatDrawsWithIt) {
    RenderFrame frame = floorFrame(gpu->drawableSize());
    MeshDraw floor = floorPlane();
    MeshDraw ball = ballOnFloor();
    ball.castsShadow = true;
    ParticleSettings settings;
    settings.kind = ParticleKind::Confetti;
    settings.seed = 4;
    ParticleSystem burst(settings);
    burst.play();
    for (int i = 0; i < 6; ++i) burst.update(1.0f / 60.0f);
    const int filter = gpu->samples() == 0 ? 1 : 0;  // the edge filter: frames drawn single-sampled

    struct Step {
        const char* what;
        std::vector<MeshDraw> meshes;
        bool particles;
        int linked;  // after the frame
    };
    const Step steps[] = {
        {"the background alone", {}, false, 1},
        {"an opaque mesh", {floor}, false, 2 + filter},
        {"a shadow caster", {floor, ball}, false, 3 + filter},
        {"particles", {floor, ball}, true, 4 + filter},
        {"everything again", {floor, ball}, true, 4 + filter},
    };
    Renderer fresh;
    ASSERT_TRUE(fresh.create()) << fresh.error();
    EXPECT_EQ(fresh.linkedPrograms(), 1) << "only the background's program before any frame";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        frame.meshes = step.meshes;
        frame.particles.clear();
        if (step.particles) frame.particles = {&burst};
        draw(frame);
        const std::vector<std::uint8_t> linkedEarlier = pixels;
        gpu->beginFrame();
        fresh.drawFrame(frame);
        EXPECT_EQ(fresh.linkedPrograms(), step.linked);
        EXPECT_EQ(gpu->readPixels(), linkedEarlier);
    }
}

TEST_F(RenderTest, ScreenshotsRoundTripThroughPng) {
    RenderFrame frame = frameFor(gpu->drawableSize());
    frame.meshes.push_back(object(MeshShape::Torus, {0, 0, 0}, {0.9f, 0.4f, 0.8f, 1}, 2.0f));
    draw(frame);
    char path[] = "/tmp/morsela-render-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(savePng(path, pixels, size.x, size.y));
    int width = 0, height = 0, channels = 0;
    stbi_uc* loaded = stbi_load(path, &width, &height, &channels, 4);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(width, size.x);
    EXPECT_EQ(height, size.y);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), loaded));
    stbi_image_free(loaded);

    // Noise deflates to several data chunks: every one of them, and every other chunk, carries
    // the checksum a strict reader checks (ours does not).
    std::vector<std::uint8_t> noise(std::size_t(300) * 200 * 4);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise) byte = std::uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    ASSERT_TRUE(savePng(path, noise, 300, 200));
    loaded = stbi_load(path, &width, &height, &channels, 4);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), loaded));
    stbi_image_free(loaded);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(file[at])) << 24 | std::uint32_t(std::uint8_t(file[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 8 | std::uint32_t(std::uint8_t(file[at + 3]));
    };
    int dataChunks = 0;
    std::string last;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = word(at);
        ASSERT_LE(at + 12 + length, file.size());
        last = file.substr(at + 4, 4);
        dataChunks += last == "IDAT" ? 1 : 0;
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data() + at + 4), uInt(length + 4));
        EXPECT_EQ(word(at + 8 + length), std::uint32_t(crc)) << "chunk " << last << " at " << at;
        at += 12 + length;
    }
    EXPECT_GT(dataChunks, 1);
    EXPECT_EQ(last, "IEND");

    std::remove(path);
    EXPECT_FALSE(savePng("/nonexistent-folder/x.png", pixels, size.x, size.y));
    EXPECT_FALSE(savePng(path, pixels, size.x + 1, size.y));
}

}  // namespace
