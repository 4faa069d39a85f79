#include "platform/ui/draw/AtlasCache.h"
#include "platform/os/Os.h"
#include "platform/ui/draw/SpriteArt.h"
#include "platform/ui/draw/UiDraw.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <set>

namespace engine {

namespace {

// Transparent pixels around each sprite, so that filtering and the first mipmap levels never
// pick up a neighbour.
constexpr int kGutter = 4;
// Seven 128-pixel sprites abreast with their gutters and nothing more: every texel is kept on
// the GPU for the whole run, with its mip chain, so empty columns cost memory for nothing.
constexpr int kAtlasWidth = kGutter + 7 * (128 + kGutter);

int roundUp(int value, int step) { return (value + step - 1) / step * step; }

void copyCanvas(SpriteAtlas& atlas, const sprite::Canvas& canvas, int left, int top) {
    for (int y = 0; y < canvas.height; ++y) {
        int row = top + (canvas.height - 1 - y);  // canvas rows go up, atlas rows go down
        for (int x = 0; x < canvas.width; ++x) {
            glm::vec2 texel = glm::clamp(canvas.texels[size_t(y) * canvas.width + x], 0.0f, 1.0f);
            uint8_t* out = &atlas.pixels[(size_t(row) * atlas.width + left + x) * kSpriteTexelBytes];
            // Premultiplied: the grey, times alpha.
            const float grey = texel.y > 0.0f ? texel.x / texel.y : 0.0f;
            out[0] = uint8_t(glm::clamp(grey * texel.y, 0.0f, 1.0f) * 255.0f + 0.5f);
            out[1] = uint8_t(texel.y * 255.0f + 0.5f);
        }
    }
}

}  // namespace

const std::vector<std::string>& spriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const sprite::Recipe& recipe : sprite::recipes()) list.push_back(recipe.name);
        return list;
    }();
    return names;
}

SpriteAtlas buildSpriteAtlas() {
    SpriteAtlas atlas;
    atlas.width = kAtlasWidth;
    const std::vector<sprite::Recipe>& recipes = sprite::recipes();
    for (const sprite::Recipe& recipe : recipes) {
        SpriteInfo info;
        info.name = recipe.name;
        info.width = recipe.width;
        info.height = recipe.height;
        info.border = recipe.border;
        atlas.sprites.push_back(info);
    }
    // Shelf packing, tallest first (the list keeps recipe order): the short bar and the small
    // solid sprite then fill the last row's end instead of each leaving a row's worth of
    // space beside or under them.
    std::vector<size_t> order(recipes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&recipes](size_t a, size_t b) { return recipes[a].height > recipes[b].height; });
    int penX = kGutter, penY = kGutter, rowHeight = 0;
    for (size_t index : order) {
        SpriteInfo& info = atlas.sprites[index];
        if (penX + info.width + kGutter > kAtlasWidth) {
            penX = kGutter;
            penY += rowHeight + kGutter;
            rowHeight = 0;
        }
        info.x = penX;
        info.y = penY;
        penX += info.width + kGutter;
        rowHeight = std::max(rowHeight, info.height);
    }
    atlas.height = roundUp(penY + rowHeight + kGutter, 16);
    atlas.pixels.assign(size_t(atlas.width) * atlas.height * kSpriteTexelBytes, 0);

    for (size_t i = 0; i < atlas.sprites.size(); ++i) {
        const sprite::Recipe& recipe = recipes[i];
        SpriteInfo& info = atlas.sprites[i];
        sprite::Canvas canvas = sprite::makeCanvas(recipe.width, recipe.height);
        recipe.paint(canvas);
        copyCanvas(atlas, canvas, info.x, info.y);
        if (recipe.dark != glm::vec3(0.0f) || recipe.light != glm::vec3(1.0f)) {
            atlas.ramps.push_back(SpriteRamp{recipe.dark, recipe.light});
            info.ramp = int(atlas.ramps.size());
        }
        glm::vec2 size(atlas.width, atlas.height);
        info.uvTopLeft = glm::vec2(info.x, info.y) / size;
        info.uvBottomRight = glm::vec2(info.x + info.width, info.y + info.height) / size;
    }
    // A solid sprite samples only its middle, so no edge texel ever softens it.
    SpriteInfo& white = atlas.sprites[0];
    assert(white.name == "white" && "the solid sprite must come first in the recipe list");
    assert(atlas.ramps.size() <= size_t(kMaxSpriteRamps) && "the UI programs hold kMaxSpriteRamps ramps");
    glm::vec2 middle = (white.uvTopLeft + white.uvBottomRight) * 0.5f;
    white.uvTopLeft = white.uvBottomRight = middle;
    return atlas;
}

SpriteAtlas cachedSpriteAtlas(const std::string& cacheFolder) {
    const std::uint64_t key = atlas_cache::spriteKey();
    if (std::optional<std::string> payload = readCacheFile(cacheFolder, "sprites.atlas", key)) {
        if (std::optional<SpriteAtlas> atlas = atlas_cache::loadSprites(*payload)) return std::move(*atlas);
    }
    SpriteAtlas atlas = buildSpriteAtlas();
    atlas.mipLevels = atlas_cache::mipChain(atlas.pixels, atlas.width, atlas.height, kSpriteTexelBytes);
    if (!cacheFolder.empty()) writeCacheFile(cacheFolder, "sprites.atlas", key, atlas_cache::saveSprites(atlas));
    return atlas;
}

SpriteId findSprite(const SpriteAtlas& atlas, std::string_view name) {
    for (size_t i = 0; i < atlas.sprites.size(); ++i) {
        if (atlas.sprites[i].name == name) return SpriteId{uint16_t(i + 1)};
    }
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second) {
        std::fprintf(stderr, "ui draw: unknown sprite '%.*s'; it draws nothing\n", int(name.size()), name.data());
    }
    return SpriteId{};
}

const SpriteInfo& spriteInfo(const SpriteAtlas& atlas, SpriteId id) {
    assert(id.isValid() && id.index <= atlas.sprites.size() && "sprite id does not belong to this atlas");
    return atlas.sprites[id.index - 1];
}

}  // namespace engine
