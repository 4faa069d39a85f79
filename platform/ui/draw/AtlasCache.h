#pragma once
// Baked atlases kept in files, so that the work that is the same on every start (sprite art,
// glyph fields, the sprite atlas's mip chain) is done once. Internal to ui/draw.
//
// The files are the engine's cache files (platform/os/Os.h: readCacheFile, writeCacheFile),
// keyed by a hash of everything the bake depends on: the baking code (hashed at configure time)
// and the font files' bytes; a glyph file also lists the code points it was baked for and
// serves every ask they cover. A file that does not match is baked again and written anew,
// without a word.
#include "platform/ui/draw/UiDraw.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::atlas_cache {

std::string saveSprites(const SpriteAtlas& atlas);
std::optional<SpriteAtlas> loadSprites(std::string_view payload);
// `codePoints`: what the atlas was baked for. A payload loads only for an ask they all cover.
std::string saveFonts(const FontAtlas& atlas, std::vector<std::uint32_t> codePoints);
std::optional<FontAtlas> loadFonts(std::string_view payload, std::vector<std::uint32_t> wanted);

// Levels 1.. of the mip chain of premultiplied pixels of `channels` bytes (the sprite atlas's
// grey and alpha: 2), each a 2x2 box of the last, channel by channel.
std::vector<std::vector<std::uint8_t>> mipChain(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);

// The key of the sprite atlas: the baking code's hash.
std::uint64_t spriteKey();
// The key of a font atlas baked from these font files' bytes.
std::uint64_t fontKey(std::string_view bold, std::string_view regular);

}  // namespace engine::atlas_cache
