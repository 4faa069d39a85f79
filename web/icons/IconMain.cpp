// morsela_icons FOLDER: the home-screen icons of the browser build, drawn with the game's own
// sprite art (the procedural atlas the UI draws with): the cake and the knife of the first level
// over the game's lilac-to-peach sky. The art keeps to the middle 60%, inside the safe zone of a
// maskable icon, so one picture serves launchers that cut it to a circle and those that do not.
//
// Writes icon-192.png and icon-512.png into FOLDER.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/draw/UiDraw.h"

namespace {

using Image = std::vector<glm::vec4>;  // premultiplied RGBA, 0..1, first row is the top

// The sprite's premultiplied pixel at (u, v) in 0..1 of its cell, bilinear.
glm::vec4 sample(const engine::SpriteAtlas& atlas, const engine::SpriteInfo& s, float u, float v) {
    const float x = u * float(s.width) - 0.5f, y = v * float(s.height) - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= s.width || py >= s.height) return glm::vec4(0.0f);
        const size_t i = (size_t(s.y + py) * size_t(atlas.width) + size_t(s.x + px)) * 4;
        return glm::vec4(atlas.pixels[i], atlas.pixels[i + 1], atlas.pixels[i + 2], atlas.pixels[i + 3]) / 255.0f;
    };
    return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), fx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Lays the tinted sprite over the image in the square at (cx, cy) of `size` pixels, turned by
// `angle` radians; a dark copy under it, nudged down, is its drop shadow.
void stamp(Image& image, int side, const engine::SpriteAtlas& atlas, const char* name, glm::vec3 tint, float cx, float cy,
           float size, float angle) {
    const engine::SpriteInfo& s = engine::spriteInfo(atlas, engine::findSprite(atlas, name));
    const float c = std::cos(angle), sn = std::sin(angle);
    for (int pass = 0; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        const glm::vec2 centre = glm::vec2(cx, cy) + (shadow ? glm::vec2(0.0f, size * 0.04f) : glm::vec2(0.0f));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const glm::vec2 d = (glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - centre) / size;
                const glm::vec2 local{c * d.x + sn * d.y, -sn * d.x + c * d.y};
                if (std::abs(local.x) > 0.5f || std::abs(local.y) > 0.5f) continue;
                glm::vec4 p = sample(atlas, s, local.x + 0.5f, local.y + 0.5f);
                if (p.a <= 0.0f) continue;
                p = shadow ? glm::vec4(glm::vec3(0.29f, 0.2f, 0.47f) * p.a * 0.35f, p.a * 0.35f)
                           : glm::vec4(glm::vec3(p) * tint, p.a);
                glm::vec4& dst = image[size_t(y) * size_t(side) + size_t(x)];
                dst = p + dst * (1.0f - p.a);
            }
    }
}

bool writeIcon(const std::string& folder, int side, const engine::SpriteAtlas& atlas) {
    Image image(size_t(side) * size_t(side));
    const glm::vec3 top(0xC9 / 255.0f, 0xB6 / 255.0f, 1.0f), bottom(1.0f, 0xD9 / 255.0f, 0xC2 / 255.0f);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image[size_t(y) * size_t(side) + size_t(x)] = glm::vec4(glm::mix(top, bottom, float(y) / float(side - 1)), 1.0f);
    const float s = float(side);
    stamp(image, side, atlas, "cake", glm::vec3(1.0f, 0.55f, 0.72f), s * 0.47f, s * 0.56f, s * 0.5f, 0.0f);
    stamp(image, side, atlas, "knife", glm::vec3(0.93f, 0.94f, 0.98f), s * 0.63f, s * 0.36f, s * 0.36f, -0.6f);

    std::vector<unsigned char> bytes(image.size() * 4);
    for (size_t i = 0; i < image.size(); ++i)
        for (int k = 0; k < 4; ++k)
            bytes[i * 4 + size_t(k)] = (unsigned char)std::lround(std::clamp(image[i][k], 0.0f, 1.0f) * 255.0f);
    const std::string path = folder + "/icon-" + std::to_string(side) + ".png";
    if (!stbi_write_png(path.c_str(), side, side, 4, bytes.data(), side * 4)) {
        std::fprintf(stderr, "morsela_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morsela_icons FOLDER\n");
        return 2;
    }
    const engine::SpriteAtlas atlas = engine::buildSpriteAtlas();
    bool ok = true;
    for (int side : {192, 512}) ok = writeIcon(argv[1], side, atlas) && ok;
    return ok ? 0 : 1;
}
