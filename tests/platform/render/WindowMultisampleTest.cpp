// The window's multisampled way, the one a GPU takes: frames drawn into our own multisampled
// framebuffer and resolved into the window's back buffer at present. A software rasterizer never
// takes it by itself, so MORSELA_SAMPLES forces it here, in a real window on a private X server,
// and the window's picture is held against the same frame drawn offscreen each way.
#include "platform/render/Render.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/support/PrivateX.h"

using namespace engine;

namespace {

constexpr int kWidth = 90, kHeight = 160;

// A lit ball and a tilted box over a two-tone background: plenty of slanted edges.
RenderFrame edgyFrame() {
    RenderFrame frame;
    frame.viewport = {0, 0, kWidth, kHeight};
    frame.background = {glm::vec4(0.55f, 0.78f, 0.98f, 1), glm::vec4(0.98f, 0.86f, 0.70f, 1)};
    frame.camera.view = glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0), glm::vec3(0, 1, 0));
    frame.camera.projection = glm::perspective(glm::radians(40.0f), float(kWidth) / float(kHeight), 0.1f, 50.0f);
    MeshDraw ball;
    ball.mesh = {MeshShape::Sphere};
    ball.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.6f, 0));
    ball.material.color = {0.9f, 0.2f, 0.3f, 1};
    MeshDraw box;
    box.mesh = {MeshShape::Cube};
    box.model = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, -1.2f, 0)), 0.5f, glm::vec3(0.3f, 0.2f, 1));
    box.material.color = {0.2f, 0.5f, 0.9f, 1};
    frame.meshes = {ball, box};
    return frame;
}

struct Picture {
    int samples = -1;
    std::vector<std::uint8_t> pixels;
};

// The frame drawn in a context of `mode` with MORSELA_SAMPLES set to `samples`; nothing when
// the context cannot be had.
std::optional<Picture> draw(GpuMode mode, const char* samples, std::string* why) {
    setenv("MORSELA_SAMPLES", samples, 1);
    GpuContext gpu;
    GpuContextDesc desc;
    desc.mode = mode;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.vsync = false;
    const bool made = gpu.create(desc);
    unsetenv("MORSELA_SAMPLES");
    if (!made) {
        *why = gpu.error();
        return std::nullopt;
    }
    Renderer renderer;
    if (!renderer.create()) {
        *why = renderer.error();
        return std::nullopt;
    }
    EXPECT_EQ(gpu.drawableSize(), glm::ivec2(kWidth, kHeight));
    Picture picture;
    gpu.beginFrame();
    renderer.drawFrame(edgyFrame());
    picture.pixels = gpu.readPixels();  // a window's is resolved into its back buffer first
    gpu.present();
    picture.samples = gpu.samples();
    return picture;
}

// Pixels whose colour differs from `b` by more than `tolerance` in some channel.
int differingPixels(const Picture& a, const Picture& b, int tolerance) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace

TEST(WindowMultisample, TheWindowsResolvedFrameIsTheMultisampledFrameNotTheFilteredOne) {
    std::string why;
    const std::optional<Picture> multisampled = draw(GpuMode::Offscreen, "4", &why);
    if (!multisampled) GTEST_SKIP() << "no offscreen GL context: " << why;
    ASSERT_EQ(multisampled->samples, 4) << "MORSELA_SAMPLES=4 was not taken offscreen";
    const std::optional<Picture> filtered = draw(GpuMode::Offscreen, "0", &why);
    ASSERT_TRUE(filtered) << why;
    ASSERT_EQ(filtered->samples, 0);
    // The two ways smooth the edges differently; otherwise this test could not tell them apart.
    ASSERT_GT(differingPixels(*multisampled, *filtered, 8), 20);

    if (!morsela::testing::PrivateX::isInstalled())
        GTEST_SKIP() << "Xvfb gives this test its window (scripts/install-deps.sh installs it)";
    morsela::testing::PrivateX x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::optional<Picture> window = draw(GpuMode::Window, "4", &why);
    ASSERT_TRUE(window) << "no window on " << x.display << ": " << why;
    EXPECT_EQ(window->samples, 4) << "the window drew without its multisampled framebuffer";
    EXPECT_LE(differingPixels(*window, *multisampled, 2), 0) << "the window's frame is not the multisampled one";
    EXPECT_GT(differingPixels(*window, *filtered, 8), 20);
}

TEST(WindowMultisample, AValueThatIsNoSampleCountLeavesTheRenderersOwnChoice) {
    GpuContext plain;
    GpuContextDesc desc;
    desc.mode = GpuMode::Offscreen;
    desc.width = kWidth;
    desc.height = kHeight;
    if (!plain.create(desc)) GTEST_SKIP() << "no offscreen GL context: " << plain.error();
    const int chosen = plain.samples();
    plain.destroy();
    for (const char* value : {"17", "-1", "4x", "", " 4"}) {
        std::string why;
        const std::optional<Picture> picture = draw(GpuMode::Offscreen, value, &why);
        ASSERT_TRUE(picture) << why;
        EXPECT_EQ(picture->samples, chosen) << "MORSELA_SAMPLES=\"" << value << "\"";
    }
}
