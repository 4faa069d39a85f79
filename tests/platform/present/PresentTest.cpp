// The presenter end to end: the small scene of tests/fixtures/present played by the real Runtime,
// drawn offscreen through Screen and Presenter and read back. Probe positions come from the scene
// itself — the camera's worldToScreen for the 3D object, the UI layout for the canvas — through
// the same letterbox the presenter uses, so the checks hold at any window size.
#include "platform/present/Present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int brightness() const { return r + g + b; }
};

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// The fixture's berry is #F0504A: red well above green and blue, lit or in shade.
bool isBerry(Rgb c) { return c.r > 60 && c.r > c.g + 35 && c.r > c.b + 35; }
// The burst is tinted #FF00FF, which nothing else in the scene comes near.
bool isMagenta(Rgb c) { return c.r > 150 && c.b > 150 && c.g < 90 && std::abs(c.r - c.b) < 60; }
bool isWhite(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }

constexpr Rgb kBarColour{23, 23, 28};      // the renderer's letterbox bars
constexpr Rgb kButtonGreen{59, 209, 111};  // PlayButton's #3BD16F

std::ostream& operator<<(std::ostream& out, Rgb c) { return out << c.r << "," << c.g << "," << c.b; }

// One read-back frame and the letterbox it was drawn into.
struct Picture {
    std::vector<std::uint8_t> pixels;  // top row first
    glm::ivec2 size{0};
    Letterbox box;

    // x from the left, y from the bottom (GL's way round, like the reference canvas).
    Rgb pixel(int x, int y) const {
        x = std::clamp(x, 0, size.x - 1);
        y = std::clamp(y, 0, size.y - 1);
        const std::size_t i = (std::size_t(size.y - 1 - y) * std::size_t(size.x) + std::size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    glm::ivec2 toPixel(glm::vec2 reference) const { return glm::ivec2(glm::floor(box.toWindow(reference))); }
    Rgb at(glm::vec2 reference) const {
        const glm::ivec2 p = toPixel(reference);
        return pixel(p.x, p.y);
    }

    // The pixels of a reference-unit rectangle that pass `test`: how many, and their centre.
    template <class Test>
    std::pair<int, glm::vec2> find(glm::vec2 min, glm::vec2 max, Test test) const {
        const glm::ivec2 lo = glm::max(toPixel(min), glm::ivec2(0));
        const glm::ivec2 hi = glm::min(toPixel(max), size - 1);
        int count = 0;
        glm::vec2 sum{0.0f};
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x)
                if (test(pixel(x, y))) {
                    ++count;
                    sum += glm::vec2(x, y) + 0.5f;
                }
        if (count == 0) return {0, glm::vec2(0.0f)};
        return {count, box.toReference(sum / float(count))};
    }
    int differingPixels(const Picture& other) const {
        int count = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            count +=
                pixels[i] != other.pixels[i] || pixels[i + 1] != other.pixels[i + 1] || pixels[i + 2] != other.pixels[i + 2];
        return count;
    }
};

class PresentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        screen = new Screen;
        if (!screen->open({.offscreen = true, .width = 540, .height = 960})) {
            skipReason = "no offscreen GL context: " + screen->error();
        }
    }
    static void TearDownTestSuite() {
        delete screen;
        screen = nullptr;
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        // A presenter per test: its bursts and springs follow one runtime's clock.
        presenter = std::make_unique<Presenter>();
        ASSERT_TRUE(presenter->create()) << presenter->error();
        char folder[] = "/tmp/morsela-present-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        RuntimeOptions options;
        options.contentRoot = MORSELA_SOURCE_DIR "/tests/fixtures/present";
        options.dataDir = folder;
        runtime = std::make_unique<Runtime>(options);
        ASSERT_TRUE(runtime->start());
        frames(1);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime->frame(kFrame);
            presenter->update(*runtime);
        }
    }

    Picture draw(glm::ivec2 size) {
        screen->resize(size.x, size.y);
        screen->beginFrame();
        presenter->draw(*runtime, screen->drawableSize());
        Picture picture;
        picture.pixels = screen->readPixels();
        picture.size = screen->drawableSize();
        picture.box = Letterbox::fit(picture.size.x, picture.size.y);
        screen->present();
        return picture;
    }

    Entity& entity(const char* name) {
        Entity* e = runtime->world().findByName(name);
        EXPECT_NE(e, nullptr) << name << " is not in the fixture scene";
        return *e;
    }
    UiRectResult rectOf(const char* name) {
        const UiNode* node = runtime->uiLayout().find(entity(name).id());
        EXPECT_NE(node, nullptr) << name << " has no laid-out rect";
        return node ? node->rect : UiRectResult{};
    }
    // Where a point of the berry's own mesh space (a unit sphere) lands on the reference screen.
    glm::vec2 onScreen(glm::vec3 berryLocal) {
        const glm::vec3 world = glm::vec3(entity("Berry").worldMatrix() * glm::vec4(berryLocal, 1.0f));
        auto at = CameraView::of(runtime->world()).worldToScreen(world);
        EXPECT_TRUE(at.has_value());
        return at.value_or(glm::vec2(0.0f));
    }

    static inline Screen* screen = nullptr;
    static inline std::string skipReason;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Runtime> runtime;
};

// Portrait at the reference shape, wide (bars left and right) and taller than 9:16 (bars above
// and below).
const glm::ivec2 kWindowSizes[] = {{540, 960}, {1280, 720}, {720, 1600}};

TEST_F(PresentTest, LetterboxBarsLieOutsideTheView) {
    for (glm::ivec2 size : kWindowSizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const Picture p = draw(size);
        ASSERT_EQ(p.size, size);
        const glm::ivec2 lo = glm::ivec2(p.box.origin), hi = glm::ivec2(p.box.origin + p.box.size) - 1;
        const glm::ivec2 mid = size / 2;
        // Just inside each edge of the view is the scene; beyond it, where there is room, a bar.
        const std::pair<glm::ivec2, glm::ivec2> edges[] = {
            {{lo.x + 1, mid.y}, {lo.x / 2, mid.y}},
            {{hi.x - 1, mid.y}, {(hi.x + size.x) / 2, mid.y}},
            {{mid.x, lo.y + 1}, {mid.x, lo.y / 2}},
            {{mid.x, hi.y - 1}, {mid.x, (hi.y + size.y) / 2}},
        };
        for (auto [inside, outside] : edges) {
            EXPECT_FALSE(near(p.pixel(inside.x, inside.y), kBarColour, 20)) << "at " << inside.x << "," << inside.y;
            const bool roomForABar =
                outside.x < lo.x - 1 || outside.x > hi.x + 1 || outside.y < lo.y - 1 || outside.y > hi.y + 1;
            if (roomForABar) {
                EXPECT_TRUE(near(p.pixel(outside.x, outside.y), kBarColour, 2))
                    << "at " << outside.x << "," << outside.y << ": " << p.pixel(outside.x, outside.y);
            }
        }
        // The view keeps 9:16 and fills the drawable one way or the other.
        EXPECT_NEAR(p.box.size.x / p.box.size.y, 9.0f / 16.0f, 0.01f);
        EXPECT_TRUE(p.box.size.x >= float(size.x) - 1.0f || p.box.size.y >= float(size.y) - 1.0f);
    }
}

TEST_F(PresentTest, BerryIsLitFromTheLightSideWhereTheCameraSeesIt) {
    const CameraView camera = CameraView::of(runtime->world());
    const glm::mat4 model = entity("Berry").worldMatrix();
    const glm::vec3 centre = glm::vec3(model[3]);
    // Two points of the visible half, turned towards and away from the light across the view.
    const glm::vec3 toCamera = glm::normalize(camera.position - centre);
    const glm::vec3 towardsLight = -glm::normalize(runtime->world().look.lightDirection);
    const glm::vec3 across = glm::normalize(towardsLight - glm::dot(towardsLight, toCamera) * toCamera);
    const glm::mat3 toLocal = glm::inverse(glm::mat3(model));
    auto surface = [&](glm::vec3 worldNormal) { return 0.5f * glm::normalize(toLocal * worldNormal); };
    const glm::vec3 litSide = surface(glm::normalize(across + toCamera));
    const glm::vec3 darkSide = surface(glm::normalize(-across + toCamera));
    const float radius = 0.5f;  // the unit sphere's, in mesh space

    for (glm::ivec2 size : kWindowSizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const Picture p = draw(size);
        const Rgb middle = p.at(onScreen({0, 0, 0}));
        const Rgb lit = p.at(onScreen(litSide)), dark = p.at(onScreen(darkSide));
        EXPECT_TRUE(isBerry(middle)) << middle;
        EXPECT_TRUE(isBerry(lit)) << lit;
        EXPECT_TRUE(isBerry(dark)) << dark;
        EXPECT_GT(lit.brightness(), dark.brightness() + 90) << "lit " << lit << ", dark " << dark;
        // Beside it, clear of the table below, is the sky.
        for (float side : {-1.0f, 1.0f}) {
            const Rgb beside = p.at(onScreen({side * radius * 1.3f, 0.1f, 0}));
            EXPECT_FALSE(isBerry(beside)) << beside;
            EXPECT_GT(beside.b, beside.r) << beside;
        }
    }
}

TEST_F(PresentTest, ButtonAndTitleDrawWithinTheirRects) {
    const UiRectResult button = rectOf("PlayButton");
    const UiRectResult title = rectOf("Title");
    for (glm::ivec2 size : kWindowSizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const Picture p = draw(size);
        // The button's face, clear of its rim and its label, is its colour; below it is not.
        const Rgb face = p.at(button.min + button.size * glm::vec2(0.08f, 0.5f));
        EXPECT_TRUE(near(face, kButtonGreen, 12)) << face;
        const Rgb below = p.at({button.center().x, button.min.y - 60.0f});
        EXPECT_FALSE(near(below, kButtonGreen, 40)) << below;
        // Its label is white letters with a dark rim, centred on the button.
        auto [labelWhite, labelCentre] = p.find(button.min, button.min + button.size, isWhite);
        EXPECT_GT(labelWhite, 20);
        EXPECT_NEAR(labelCentre.x, button.center().x, 40.0f);

        // The title: white text with a dark outline, centred in its rect, and nothing white
        // beside it in the sky.
        const glm::vec2 titleMax = title.min + title.size;
        auto [white, whiteCentre] = p.find(title.min, titleMax, isWhite);
        auto [rim, rimCentre] = p.find(title.min, titleMax, [](Rgb c) { return c.brightness() < 240; });
        const float pixelsPerUnit = p.box.scale() * p.box.scale();
        EXPECT_GT(float(white), 0.04f * title.size.x * title.size.y * pixelsPerUnit) << white << " white pixels";
        EXPECT_GT(float(rim), 0.02f * title.size.x * title.size.y * pixelsPerUnit) << rim << " dark pixels";
        EXPECT_NEAR(whiteCentre.x, title.center().x, 30.0f);
        EXPECT_NEAR(whiteCentre.y, title.center().y, 30.0f);
        EXPECT_NEAR(rimCentre.x, title.center().x, 30.0f);
        auto [whiteBeside, unused] = p.find({titleMax.x + 10.0f, title.min.y}, {kReferenceWidth - 10.0f, titleMax.y}, isWhite);
        EXPECT_EQ(whiteBeside, 0);
    }
}

TEST_F(PresentTest, ConfettiBurstsFromItsPanelOverTheUi) {
    const UiRectResult panel = rectOf("Panel");
    const glm::vec2 all = {kReferenceWidth, kReferenceHeight};
    EXPECT_EQ(draw({540, 960}).find({0, 0}, all, isMagenta).first, 0) << "nothing is magenta before the burst";

    entity("Burst").get<ParticleEffect>()->play();
    frames(3);  // 0.05 s: the pieces have barely left the panel's centre
    for (glm::ivec2 size : kWindowSizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const Picture p = draw(size);
        auto [count, centre] = p.find({0, 0}, all, isMagenta);
        EXPECT_GT(float(count), 150.0f * p.box.scale() * p.box.scale()) << count << " magenta pixels";
        EXPECT_TRUE(panel.contains(centre)) << "burst centred at " << centre.x << "," << centre.y;
    }
    EXPECT_GE(presenter->stats().particleSystems, 1);

    frames(int(3.0f / kFrame));  // past the longest life of a confetti piece, 2.6 s
    EXPECT_EQ(draw({540, 960}).find({0, 0}, all, isMagenta).first, 0) << "the burst has ended";
    EXPECT_EQ(presenter->stats().particleSystems, 0);
}

TEST_F(PresentTest, BlendWeightSquashesTheBerry) {
    DeformableMesh* mesh = entity("Berry").get<DeformableMesh>();
    ASSERT_NE(mesh, nullptr);
    // Squash keeps the bottom, halves the height and bulges the middle: the top of the plain
    // sphere becomes sky and a point beside its equator becomes berry.
    const glm::vec3 top{0.0f, 0.4f, 0.0f}, besideEquator{0.6f, -0.25f, 0.0f};
    for (glm::ivec2 size : {kWindowSizes[0], kWindowSizes[1]}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        mesh->blendWeight = 0.0f;
        frames(1);
        const Picture round = draw(size);
        mesh->blendWeight = 100.0f;
        frames(1);
        const Picture squashed = draw(size);

        EXPECT_TRUE(isBerry(round.at(onScreen(top))));
        EXPECT_FALSE(isBerry(squashed.at(onScreen(top)))) << squashed.at(onScreen(top));
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 at = onScreen(besideEquator * glm::vec3(side, 1, 1));
            EXPECT_FALSE(isBerry(round.at(at))) << round.at(at);
            EXPECT_TRUE(isBerry(squashed.at(at))) << squashed.at(at);
        }
        // Only the mesh and its shadow change: the UI above is the same to the pixel.
        EXPECT_GT(float(squashed.differingPixels(round)), 0.02f * float(size.x * size.y));
        const UiRectResult title = rectOf("Title");
        auto whiteIn = [&](const Picture& p) { return p.find(title.min, title.min + title.size, isWhite).first; };
        EXPECT_EQ(whiteIn(round), whiteIn(squashed));
    }
}

}  // namespace
