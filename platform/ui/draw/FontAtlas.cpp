#include "platform/ui/draw/AtlasCache.h"
#include "platform/ui/draw/GlyphField.h"
#include "platform/ui/draw/Utf8.h"
#include "platform/ui/draw/UiDraw.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

namespace engine {

namespace {

// Big enough that 1080x1920 titles stay sharp when the field is magnified; the padding bounds
// the widest outline (about 0.12 em).
constexpr float kBakeSize = 56.0f;
constexpr int kPadding = 8;
constexpr unsigned char kEdgeValue = 128;
constexpr float kFieldStep = 15.0f;  // field value (0..255) lost per baked pixel outward
constexpr int kAtlasWidth = 1024;

struct CodeRange {
    uint32_t first, last;
};
// Printable ASCII and Latin-1, typographic quotes and dashes, the ellipsis, the euro sign and a
// few symbols a score or a hint may use: enough for numbers and names in any language. The
// letters of other scripts (Cyrillic, Turkish, Japanese) come from the language's own texts, so
// the atlas holds what is shown and stays small enough to bake at start-up in a blink.
constexpr CodeRange kRanges[] = {{32, 126},        {160, 255},       {0x2013, 0x2014}, {0x2018, 0x201E},
                                 {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2190, 0x2193},
                                 {0x2605, 0x2606}, {0x2713, 0x2717}, {0x2764, 0x2764}};

// The code points to bake: the ranges above, then those of `characters` not in them.
std::vector<uint32_t> bakedCodePoints(std::string_view characters) {
    std::vector<uint32_t> codes;
    for (CodeRange range : kRanges)
        for (uint32_t c = range.first; c <= range.last; ++c) codes.push_back(c);
    std::vector<uint32_t> more = decodeUtf8(characters);
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
    for (uint32_t c : more) {
        const bool inRanges =
            std::any_of(std::begin(kRanges), std::end(kRanges), [c](CodeRange r) { return c >= r.first && c <= r.last; });
        if (!inRanges && c >= 32) codes.push_back(c);
    }
    return codes;
}

struct Packer {
    int penX = 1, penY = 1, rowHeight = 0;
    void place(int width, int height, int& x, int& y) {
        if (penX + width + 1 > kAtlasWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        x = penX;
        y = penY;
        penX += width + 1;
        rowHeight = std::max(rowHeight, height);
    }
};

struct BakedGlyph {
    uint32_t codepoint;
    std::vector<uint8_t> field;
    int width, height, x, y;
    Glyph glyph;
};

// Runs `job` beside the caller where threads exist; where they do not (a browser build without
// them), at once. join() waits for it either way.
class SideJob {
public:
    template <class Job>
    explicit SideJob(Job job) {
        try {
            thread_ = std::thread(std::move(job));
        } catch (const std::system_error&) { job(); }
    }
    ~SideJob() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

void bakeFace(const std::vector<uint8_t>& data, const std::vector<uint32_t>& wanted, FontFaceData& face,
              std::vector<BakedGlyph>& baked, const std::string& path) {
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        std::fprintf(stderr, "ui draw: '%s' is not a TrueType font; its text draws nothing\n", path.c_str());
        return;
    }
    float scale = stbtt_ScaleForMappingEmToPixels(&info, kBakeSize);
    float em = kBakeSize / scale;  // font units per em
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    face.ascent = ascent / em;
    face.descent = descent / em;
    face.lineGap = lineGap / em;

    std::vector<uint32_t> codepoints;
    std::vector<int> indices;  // glyph index of each code point
    for (uint32_t c : wanted) {
        if (int index = stbtt_FindGlyphIndex(&info, int(c)); index != 0) {
            codepoints.push_back(c);
            indices.push_back(index);
        }
    }
    for (size_t i = 0; i < codepoints.size(); ++i) {
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&info, indices[i], &advance, &bearing);
        BakedGlyph out{codepoints[i], {}, 0, 0, 0, 0, {}};
        out.glyph.advance = advance / em;
        glyph::Field field = glyph::bakeField(info, indices[i], scale, kPadding, kEdgeValue, kFieldStep);
        if (field.width > 0) {
            out.width = field.width;
            out.height = field.height;
            out.field = std::move(field.values);
            out.glyph.left = field.left / kBakeSize;
            out.glyph.top = -field.top / kBakeSize;
            out.glyph.width = field.width / kBakeSize;
            out.glyph.height = field.height / kBakeSize;
        }
        baked.push_back(std::move(out));
        for (size_t j = 0; j < codepoints.size(); ++j) {
            int kern = stbtt_GetGlyphKernAdvance(&info, indices[i], indices[j]);
            if (kern != 0) face.kerning[uint64_t(codepoints[i]) << 32 | codepoints[j]] = kern / em;
        }
    }
    face.isLoaded = true;
}

}  // namespace

const char* defaultFontPath(FontFace face) {
    return face == FontFace::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

FontFiles fontFamilyFiles(std::string_view family) {
    if (family == "noto-cjk-jp")
        return {MORSELA_FONT_DIR "/noto-cjk-jp-bold.otf", MORSELA_FONT_DIR "/noto-cjk-jp-regular.otf"};
    if (family != "dejavu")
        std::fprintf(stderr, "ui draw: no font family \"%.*s\" (dejavu, noto-cjk-jp); DejaVu is used\n", int(family.size()),
                     family.data());
    return {defaultFontPath(FontFace::Bold), defaultFontPath(FontFace::Regular)};
}

namespace {

// The atlas baked from the two faces' file contents (a file that could not be read gives one
// message and a face that draws nothing).
FontAtlas bakeFontAtlas(const FileRead (&files)[2], const std::string (&paths)[2], const std::vector<uint32_t>& wanted) {
    FontAtlas atlas;
    atlas.bakeSize = kBakeSize;
    atlas.fieldPerPixel = kFieldStep / 255.0f;
    atlas.glyphPadding = float(kPadding) / float(kBakeSize);
    std::vector<BakedGlyph> baked[2];
    auto bake = [&](int f) {
        const FileRead& file = files[f];
        if (!file.ok() || file.text.empty()) {
            const std::string error = file.ok() ? paths[f] + ": empty" : file.error;
            std::fprintf(stderr, "ui draw: font %s; its text draws nothing\n", error.c_str());
            return;
        }
        const std::vector<uint8_t> data(file.text.begin(), file.text.end());
        bakeFace(data, wanted, atlas.faces[f], baked[f], paths[f]);
    };
    {
        // The faces share nothing while they bake, so they bake side by side.
        SideJob regular([&] { bake(1); });
        bake(0);
    }

    // Shelves packed tallest first: in code point order each row is as tall as its tallest
    // letter (an accented capital, a descender) above many short ones.
    std::vector<BakedGlyph*> order;
    for (auto& list : baked) {
        for (BakedGlyph& g : list) {
            if (!g.field.empty()) order.push_back(&g);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const BakedGlyph* a, const BakedGlyph* b) { return a->height > b->height; });
    Packer packer;
    for (BakedGlyph* g : order) packer.place(g->width, g->height, g->x, g->y);
    atlas.width = kAtlasWidth;
    // As many rows as the glyphs fill (to a multiple of 16): held on the GPU for the whole run,
    // where a power of two left up to half the texture empty.
    atlas.height = (packer.penY + packer.rowHeight + 1 + 15) / 16 * 16;
    atlas.pixels.assign(size_t(atlas.width) * atlas.height, 0);

    glm::vec2 size(atlas.width, atlas.height);
    for (int f = 0; f < 2; ++f) {
        for (BakedGlyph& g : baked[f]) {
            for (int row = 0; row < g.height; ++row) {
                std::copy_n(&g.field[size_t(row) * g.width], g.width, &atlas.pixels[size_t(g.y + row) * atlas.width + g.x]);
            }
            g.glyph.uvTopLeft = glm::vec2(g.x, g.y) / size;
            g.glyph.uvBottomRight = glm::vec2(g.x + g.width, g.y + g.height) / size;
            atlas.faces[f].glyphs[g.codepoint] = g.glyph;
        }
    }
    return atlas;
}

std::string hexName(const char* prefix, std::uint64_t value) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%016llx.atlas", prefix, static_cast<unsigned long long>(value));
    return name;
}

}  // namespace

FontAtlas loadFontAtlas(const std::string& boldPath, const std::string& regularPath, std::string_view characters) {
    const FileRead files[2] = {readWholeFile(boldPath), readWholeFile(regularPath)};
    return bakeFontAtlas(files, {boldPath, regularPath}, bakedCodePoints(characters));
}

FontAtlas cachedFontAtlas(const FontFiles& fonts, std::string_view characters, const std::string& cacheFolder) {
    const FileRead files[2] = {readWholeFile(fonts.bold), readWholeFile(fonts.regular)};
    const std::string paths[2] = {fonts.bold, fonts.regular};
    const std::vector<uint32_t> wanted = bakedCodePoints(characters);
    // A face that cannot be read is told by the bake, every time, and nothing is kept.
    if (cacheFolder.empty() || !files[0].ok() || !files[1].ok()) return bakeFontAtlas(files, paths, wanted);
    const std::uint64_t key = atlas_cache::fontKey(files[0].text, files[1].text);
    // One file per pair of faces, serving every ask its letters cover: a start asks for the
    // common letters before it knows the language, then for the language's, and both are read
    // from the one file the language's letters were last baked into. Letters it lacks replace
    // it; the other family's file stays.
    const std::string name = hexName("glyphs", cacheHash(fonts.bold + '\n' + fonts.regular, 0));
    if (std::optional<std::string> payload = readCacheFile(cacheFolder, name, key)) {
        if (std::optional<FontAtlas> atlas = atlas_cache::loadFonts(*payload, wanted)) return std::move(*atlas);
    }
    FontAtlas atlas = bakeFontAtlas(files, paths, wanted);
    writeCacheFile(cacheFolder, name, key, atlas_cache::saveFonts(atlas, wanted));
    return atlas;
}

UiDrawAssets loadUiDrawAssets(std::string_view fontFamily, std::string_view characters, const std::string& cacheFolder) {
    // Sprites and glyphs, read or baked side by side.
    UiDrawAssets assets;
    SideJob sprites([&] { assets.sprites = cachedSpriteAtlas(cacheFolder); });
    assets.fonts = cachedFontAtlas(fontFamilyFiles(fontFamily), characters, cacheFolder);
    sprites.join();
    return assets;
}

}  // namespace engine
