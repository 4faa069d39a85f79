// --inspect draws its panel beside the game and changes nothing of the game: offscreen, the left
// 540x960 of an inspected run's screenshot is the plain run's screenshot pixel for pixel, and
// the panel on its right is drawn (not the clear colour), with the same trace.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "tests/e2e/GameProcess.h"

using namespace morsela::testing;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    glm::ivec3 at(int x, int y) const {
        const unsigned char* p = &rgba[size_t((y * width + x) * 4)];
        return {p[0], p[1], p[2]};
    }
};

Image load(const std::string& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (data) image.rgba.assign(data, data + size_t(image.width * image.height * 4));
    stbi_image_free(data);
    return image;
}

GameProcess shoot(bool inspect) {
    GameLaunch launch;
    launch.args = {"--offscreen", "--level", "7", "--variant", "2", "--seed", "3", "--screenshot", "{data}/shot.png@1.5"};
    if (inspect) launch.args.push_back("--inspect");
    else launch.args.insert(launch.args.end(), {"--size", "540x960"});
    return runGame(launch);
}

}  // namespace

TEST(InspectorShot, ThePanelDrawsBesideTheGameAndTheGameIsDrawnAsWithoutIt) {
    GameProcess plain = shoot(false);
    GameProcess inspected = shoot(true);
    const Image game = load(plain.dataDir + "/shot.png");
    const Image both = load(inspected.dataDir + "/shot.png");
    ASSERT_EQ(game.width, 540);
    ASSERT_EQ(both.width, 960);
    ASSERT_EQ(both.height, 960);
    int differ = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) differ += game.at(x, y) != both.at(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the game changed under --inspect";
    // The panel: dark, with lighter text and widgets across its height.
    int lit = 0, dark = 0;
    for (int y = 0; y < 960; y += 4)
        for (int x = 560; x < 960; x += 4) {
            const glm::ivec3 c = both.at(x, y);
            (c.r + c.g + c.b > 360 ? lit : dark) += 1;
        }
    EXPECT_GT(dark, lit) << "a dark panel";
    EXPECT_GT(lit, 200) << "with text and widgets on it";
    EXPECT_EQ(plain.trace, inspected.trace) << "the inspector changes nothing of the run";
}
