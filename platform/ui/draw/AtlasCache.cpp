// Sections: payloads | mip chain | keys
#include "platform/ui/draw/AtlasCache.h"

#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <type_traits>

#ifndef MORSELA_ATLAS_CODE
// Used when the build passes no hash of the baking code; the keys then stay the same when that
// code changes.
#define MORSELA_ATLAS_CODE "unknown"
#endif

namespace engine::atlas_cache {

// ---- payloads ---------------------------------------------------------------------------------

namespace {

// Appends values as their raw bytes in memory, without type tags or byte-order conversion, so a
// Reader has to ask for the same types in the same order.
struct Writer {
    std::string out;
    template <class T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // The length goes first, as 64 bits whatever the platform's size_t: a 3-byte name takes 8 + 3
    // = 11 bytes.
    void bytes(const void* data, std::size_t size) {
        put<std::uint64_t>(size);
        out.append(static_cast<const char*>(data), size);
    }
};

// Reads what a Writer wrote; any read past the end leaves `ok` false.
struct Reader {
    // A view that shrinks from the front as values are read. bytes() hands out views into the same
    // payload, so the payload must outlive both.
    std::string_view in;
    // Never set back to true: after one failed read the later ones return zero or empty values, so
    // callers can read several fields and check once.
    bool ok = true;
    template <class T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (!ok || in.size() < sizeof value) {
            ok = false;
            return value;
        }
        // Copied rather than cast, since a value may start at any offset in the payload, for
        // instance after a name of odd length.
        std::memcpy(&value, in.data(), sizeof value);
        in.remove_prefix(sizeof value);
        return value;
    }
    std::string_view bytes() {
        const std::uint64_t size = get<std::uint64_t>();
        // The stored length is compared with what is left before it is used, so a damaged length
        // cannot reach past the payload.
        if (!ok || in.size() < size) {
            ok = false;
            return {};
        }
        const std::string_view out = in.substr(0, size);
        in.remove_prefix(size);
        return out;
    }
    std::vector<std::uint8_t> pixels(std::size_t expected) {
        const std::string_view b = bytes();
        // `expected` comes from the dimensions already read, so an atlas never gets a pixel array
        // that disagrees with its width and height.
        if (b.size() != expected) ok = false;
        return ok ? std::vector<std::uint8_t>(b.begin(), b.end()) : std::vector<std::uint8_t>{};
    }
};

// Keeps the pixel counts computed from a file within bounds. Halving the largest side, 16384, down
// to 1 takes 14 steps, which fits under the limit of 15 levels in loadSprites.
bool sensibleSize(int width, int height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

}  // namespace

// The order of the calls is the file format, and loadSprites mirrors it. put() writes each member
// in its own type while loadSprites names the types itself, so a member whose type changes has to
// change there too.
std::string saveSprites(const SpriteAtlas& atlas) {
    Writer w;
    w.put(atlas.width);
    w.put(atlas.height);
    w.bytes(atlas.pixels.data(), atlas.pixels.size());
    w.put<std::uint64_t>(atlas.mipLevels.size());
    for (const auto& level : atlas.mipLevels) w.bytes(level.data(), level.size());
    w.put<std::uint64_t>(atlas.sprites.size());
    for (const SpriteInfo& sprite : atlas.sprites) {
        w.bytes(sprite.name.data(), sprite.name.size());
        w.put(sprite.x);
        w.put(sprite.y);
        w.put(sprite.width);
        w.put(sprite.height);
        w.put(sprite.border);
        w.put(sprite.uvTopLeft);
        w.put(sprite.uvBottomRight);
        w.put(sprite.ramp);
    }
    w.put<std::uint64_t>(atlas.ramps.size());
    for (const SpriteRamp& ramp : atlas.ramps) w.put(ramp);
    // `out` is a member, so a plain return would copy the whole payload.
    return std::move(w.out);
}

std::optional<SpriteAtlas> loadSprites(std::string_view payload) {
    Reader r{payload};
    SpriteAtlas atlas;
    atlas.width = r.get<int>();
    atlas.height = r.get<int>();
    if (!r.ok || !sensibleSize(atlas.width, atlas.height)) return std::nullopt;
    atlas.pixels = r.pixels(std::size_t(atlas.width) * std::size_t(atlas.height) * kSpriteTexelBytes);
    const std::uint64_t levels = r.get<std::uint64_t>();
    if (!r.ok || levels > 15) return std::nullopt;
    // Level sizes are not stored: they are worked out by the same halving as in mipChain, so the
    // two must agree. A 5 x 3 atlas has levels of 2 x 1 and 1 x 1.
    int w = atlas.width, h = atlas.height;
    for (std::uint64_t i = 0; i < levels && r.ok; ++i) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        atlas.mipLevels.push_back(r.pixels(std::size_t(w) * std::size_t(h) * kSpriteTexelBytes));
    }
    const std::uint64_t count = r.get<std::uint64_t>();
    // Counts are bounded before their loops, and each loop also stops at the first short read.
    if (!r.ok || count > 4096) return std::nullopt;
    for (std::uint64_t i = 0; i < count && r.ok; ++i) {
        SpriteInfo sprite;
        sprite.name = std::string(r.bytes());
        sprite.x = r.get<int>();
        sprite.y = r.get<int>();
        sprite.width = r.get<int>();
        sprite.height = r.get<int>();
        sprite.border = r.get<float>();
        sprite.uvTopLeft = r.get<glm::vec2>();
        sprite.uvBottomRight = r.get<glm::vec2>();
        sprite.ramp = r.get<int>();
        atlas.sprites.push_back(std::move(sprite));
    }
    const std::uint64_t ramps = r.get<std::uint64_t>();
    if (!r.ok || ramps > std::uint64_t(kMaxSpriteRamps)) return std::nullopt;
    for (std::uint64_t i = 0; i < ramps && r.ok; ++i) atlas.ramps.push_back(r.get<SpriteRamp>());
    // Checked here because the ramps follow the sprites in the payload. The ramp count itself is
    // accepted: with 3 ramps, 0 to 3 pass and 4 refuses the file.
    for (const SpriteInfo& sprite : atlas.sprites)
        if (sprite.ramp < 0 || std::size_t(sprite.ramp) > atlas.ramps.size()) return std::nullopt;
    // Bytes left over mean the payload was not written in this layout, so it is refused like a
    // short one.
    if (!r.ok || !r.in.empty() || atlas.sprites.empty()) return std::nullopt;
    return atlas;
}

std::string saveFonts(const FontAtlas& atlas, std::vector<std::uint32_t> codePoints) {
    Writer w;
    // Sorted in the function's own copy, because loadFonts refuses a list out of order. The list
    // holds what was asked for, including code points neither font has a glyph for, so asking for
    // those again does not force a new bake.
    std::sort(codePoints.begin(), codePoints.end());
    w.bytes(codePoints.data(), codePoints.size() * sizeof(std::uint32_t));
    w.put(atlas.width);
    w.put(atlas.height);
    w.bytes(atlas.pixels.data(), atlas.pixels.size());
    w.put(atlas.bakeSize);
    w.put(atlas.fieldPerPixel);
    w.put(atlas.glyphPadding);
    // No face count is written: loadFonts walks the faces that a fresh FontAtlas has.
    for (const FontFaceData& face : atlas.faces) {
        w.put<std::uint8_t>(face.isLoaded ? 1 : 0);
        w.put(face.ascent);
        w.put(face.descent);
        w.put(face.lineGap);
        w.put<std::uint64_t>(face.glyphs.size());
        for (const auto& [code, glyph] : face.glyphs) {
            w.put(code);
            w.put(glyph);
        }
        w.put<std::uint64_t>(face.kerning.size());
        for (const auto& [pair, amount] : face.kerning) {
            w.put(pair);
            w.put(amount);
        }
    }
    return std::move(w.out);
}

std::optional<FontAtlas> loadFonts(std::string_view payload, std::vector<std::uint32_t> wanted) {
    Reader r{payload};
    const std::string_view listed = r.bytes();
    if (!r.ok || listed.size() % sizeof(std::uint32_t) != 0) return std::nullopt;
    std::vector<std::uint32_t> baked(listed.size() / sizeof(std::uint32_t));
    std::memcpy(baked.data(), listed.data(), listed.size());
    std::sort(wanted.begin(), wanted.end());
    // Checked before the pixels are copied: an ask the file does not cover is a bake anyway.
    if (!std::is_sorted(baked.begin(), baked.end()) ||
        !std::includes(baked.begin(), baked.end(), wanted.begin(), wanted.end()))
        return std::nullopt;
    FontAtlas atlas;
    atlas.width = r.get<int>();
    atlas.height = r.get<int>();
    if (!r.ok || !sensibleSize(atlas.width, atlas.height)) return std::nullopt;
    atlas.pixels = r.pixels(std::size_t(atlas.width) * std::size_t(atlas.height));
    atlas.bakeSize = r.get<float>();
    atlas.fieldPerPixel = r.get<float>();
    atlas.glyphPadding = r.get<float>();
    for (FontFaceData& face : atlas.faces) {
        face.isLoaded = r.get<std::uint8_t>() == 1;
        face.ascent = r.get<float>();
        face.descent = r.get<float>();
        face.lineGap = r.get<float>();
        const std::uint64_t glyphs = r.get<std::uint64_t>();
        // Each glyph takes more than one byte, so a count above the bytes left cannot be true. The
        // same test on the kerning pairs below keeps reserve() from being handed a wild number.
        if (!r.ok || glyphs > r.in.size()) return std::nullopt;
        for (std::uint64_t i = 0; i < glyphs && r.ok; ++i) {
            // Read into a local first, so that the code is taken from the payload before its
            // glyph.
            const auto code = r.get<std::uint32_t>();
            face.glyphs[code] = r.get<Glyph>();
        }
        const std::uint64_t pairs = r.get<std::uint64_t>();
        if (!r.ok || pairs > r.in.size()) return std::nullopt;
        face.kerning.reserve(pairs);
        for (std::uint64_t i = 0; i < pairs && r.ok; ++i) {
            const auto pair = r.get<std::uint64_t>();
            face.kerning[pair] = r.get<float>();
        }
    }
    if (!r.ok || !r.in.empty()) return std::nullopt;
    return atlas;
}

// ---- mip chain --------------------------------------------------------------------------------

// Each texel the rounded mean of the 2x2 block above it (an odd last column or row is read
// twice): what a GPU's own mipmap generation makes of premultiplied pixels.
std::vector<std::vector<std::uint8_t>> mipChain(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
    std::vector<std::vector<std::uint8_t>> levels;
    int w = width, h = height;
    // Ends once both sides are 1, so a 1 x 1 image gives no levels.
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> level(std::size_t(nw) * std::size_t(nh) * std::size_t(channels));
        // Points into the level before, which stays in place until the new one is pushed after the
        // loops.
        const std::uint8_t* src = levels.empty() ? pixels.data() : levels.back().data();
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side is down to 1: with h = 1 both rows are row 0, and the
            // mean is taken along the other side alone.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::size_t n = std::size_t(channels);
                for (std::size_t c = 0; c < n; ++c) {
                    const int sum = src[(std::size_t(y0) * w + x0) * n + c] + src[(std::size_t(y0) * w + x1) * n + c] +
                                    src[(std::size_t(y1) * w + x0) * n + c] + src[(std::size_t(y1) * w + x1) * n + c];
                    // Adding 2 rounds to nearest: 1 + 2 + 2 + 2 = 7 gives 9 / 4 = 2, where plain
                    // division would give 1. Four texels of 255 give 1022 / 4 = 255, so the result
                    // fits a byte.
                    level[(std::size_t(y) * nw + x) * n + c] = std::uint8_t((sum + 2) / 4);
                }
            }
        }
        levels.push_back(std::move(level));
        w = nw;
        h = nh;
    }
    return levels;
}

// ---- keys -------------------------------------------------------------------------------------

std::uint64_t spriteKey() { return cacheHash(MORSELA_ATLAS_CODE, 0x5350524954455321ull); }

std::uint64_t fontKey(std::string_view bold, std::string_view regular) {
    // Starts from a different constant than spriteKey, so the two kinds of atlas do not share a
    // key just because they share the code hash.
    const std::uint64_t key = cacheHash(MORSELA_ATLAS_CODE, 0x474C595048534721ull);
    // Each hash is fed into the next, so the key depends on the code, on both files' bytes and on
    // which file is the bold one.
    return cacheHash(regular, cacheHash(bold, key));
}

}  // namespace engine::atlas_cache
