#pragma once
// UI drawing: procedural sprites, 9-slice panels, image fills and outlined text, batched for GL.
//
// Plain data in, pixels out. The caller lays the interface out and hands over rectangles in
// viewport pixels (origin bottom-left, y up) plus a rotation and scale about a pivot.
//
//   engine::UiDrawAssets assets = engine::loadUiDrawAssets();   // CPU only: sprites + fonts
//   engine::UiRenderer renderer;
//   renderer.load(assets);                                       // needs a current GL context
//
//   engine::UiDrawList list;                                     // every frame, after the 3D pass
//   list.addImage(assets, {.rect = {280, 200, 520, 170},
//                          .sprite = engine::findSprite(assets.sprites, "rounded_rect"),
//                          .colour = {0.23f, 0.82f, 0.44f, 1}, .cornerRadius = 60,
//                          .outlineWidth = 8, .outlineColour = {0.1f, 0.45f, 0.2f, 1}});
//   list.addText(assets, {.rect = {280, 200, 520, 170}, .text = "PLAY",
//                         .style = {.size = 90, .outlineWidth = 6}});
//   renderer.draw(list, {0, 0, 1080, 1920});
//   ...
//   renderer.unload();
//
// Sprites are white/grey shapes in one RGBA8 atlas with PREMULTIPLIED alpha; a tint colour
// multiplies them, so grey levels inside a sprite become darker shades of the tint. "white" is a
// solid block for plain rectangles. Sprites whose SpriteInfo::border is above zero are 9-slice:
// their corners keep their shape at any size ("rounded_rect", "banner_frame", "bar", "soft_rect").
// The rest are icons and objects: circle, ring, tick, cross, star, heart, hand (a pointing hand),
// arrow, knife, cup, plate, badge, minus, gear, play, close, lock, gift, cake, glass, shield,
// coin, video, restart, speaker, soft_circle; spriteNames() lists them all. Text is drawn from a signed distance field
// atlas baked from the bold and regular faces of one font family (DejaVu Sans, or Noto Sans CJK
// JP for Japanese), so it stays crisp at any size and can carry an outline and a drop shadow.
// Lines wrap at spaces, and between any two characters of Japanese or Chinese script, which
// has no spaces (never before closing punctuation or after an opening bracket). Items are drawn in the order they are added (painter's order).

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/LinkOnUse.h"

namespace engine {

// ---- Geometry -------------------------------------------------------------------------------

struct UiRect {
    float x = 0, y = 0;           // bottom-left corner, viewport pixels
    float width = 0, height = 0;  // pixels
};

// Applied to a whole item about its pivot: scale first, then rotation.
struct UiTransform {
    float rotation = 0;  // radians, counter-clockwise
    glm::vec2 scale{1.0f, 1.0f};
    glm::vec2 pivot{0.5f, 0.5f};  // 0..1 inside the item's rect; (0.5, 0.5) is its centre
};

// ---- Sprites --------------------------------------------------------------------------------

// Index starts at one so that zero can represent "no sprite".
struct SpriteId {
    uint16_t index = 0;
    bool isValid() const { return index != 0; }
};

struct SpriteInfo {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // atlas pixels, y down from the atlas top row
    float border = 0;                         // atlas pixels kept unstretched per side; 0 = not 9-slice
    glm::vec2 uvTopLeft{0.0f}, uvBottomRight{0.0f};
    int ramp = 0;  // 0: grey, which an image's colour tints; n: coloured through ramps[n - 1]
};

// The colours a coloured picture's grey runs between: `dark` at grey 0, `light` at grey 1.
struct SpriteRamp {
    glm::vec3 dark{0.0f}, light{1.0f};
};

struct SpriteAtlas {
    // Every sprite is painted in grey, so a texel is two bytes: grey and alpha, the grey
    // premultiplied by the alpha; first row is the top. Half the memory of RGBA for the same
    // texels, and the few coloured pictures get their colours back through their ramp when
    // drawn (grey g, alpha a -> dark * a + (light - dark) * g, what RGBA texels held).
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    // Levels 1.. of its mip chain (each half the last, down to 1x1); empty: GL makes them.
    std::vector<std::vector<uint8_t>> mipLevels;
    std::vector<SpriteInfo> sprites;  // sprites[id.index - 1]
    std::vector<SpriteRamp> ramps;    // of the coloured pictures, by SpriteInfo::ramp - 1
};
// Texel bytes in SpriteAtlas::pixels and its mip levels.
constexpr int kSpriteTexelBytes = 2;
// Ramps a sprite atlas may hold: the UI programs keep them in uniform arrays this long.
constexpr int kMaxSpriteRamps = 8;

SpriteAtlas buildSpriteAtlas();
// buildSpriteAtlas with its mip chain, read from the cache folder when an earlier start baked
// it with the same code, else baked and kept there ("" = no cache).
SpriteAtlas cachedSpriteAtlas(const std::string& cacheFolder);
// Unknown names give one message each and an invalid id (which draws nothing).
SpriteId findSprite(const SpriteAtlas& atlas, std::string_view name);
const SpriteInfo& spriteInfo(const SpriteAtlas& atlas, SpriteId id);
// Every sprite the atlas is built with, in atlas order.
const std::vector<std::string>& spriteNames();

// ---- Fonts and text -------------------------------------------------------------------------

enum class FontFace : uint8_t { Bold, Regular };

struct Glyph {
    glm::vec2 uvTopLeft{0.0f}, uvBottomRight{0.0f};
    float left = 0, top = 0;      // quad corner from the pen on the baseline, em units, y up
    float width = 0, height = 0;  // em units, distance-field padding included
    float advance = 0;            // em units
};

struct FontFaceData {
    bool isLoaded = false;
    float ascent = 0, descent = 0, lineGap = 0;   // em units; descent is negative
    std::unordered_map<uint32_t, Glyph> glyphs;   // by code point
    std::unordered_map<uint64_t, float> kerning;  // (left << 32 | right) -> em units
};

struct FontAtlas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // R8 distance field, first row is the top; 0.5 is the edge
    float bakeSize = 0;           // pixels per em the field was baked at
    float fieldPerPixel = 0;      // field units (0..1) per baked pixel of distance
    float glyphPadding = 0;       // em units of field around each glyph's ink, inside its quad
    FontFaceData faces[2];        // indexed by FontFace
};

const char* defaultFontPath(FontFace face);
// The bold and regular files of a font family, by the name a string table gives it: "dejavu"
// (DejaVu Sans: Latin and Cyrillic) or "noto-cjk-jp" (Noto Sans CJK JP, cut at build time to
// the glyphs of the Japanese texts, in the build's fonts folder). An unknown name gives one
// message and DejaVu.
struct FontFiles {
    std::string bold, regular;
};
FontFiles fontFamilyFiles(std::string_view family);
// A missing or unreadable font gives one message and an unloaded face that draws nothing.
// Bakes printable ASCII, Latin-1 and a few symbols, and the characters of `characters` (UTF-8:
// the texts of a language, for its other letters), each that the font has.
FontAtlas loadFontAtlas(const std::string& boldPath = defaultFontPath(FontFace::Bold),
                        const std::string& regularPath = defaultFontPath(FontFace::Regular), std::string_view characters = {});

enum class TextAlignH : uint8_t { Left, Centre, Right };
enum class TextAlignV : uint8_t { Top, Middle, Bottom };

struct TextStyle {
    FontFace face = FontFace::Bold;
    float size = 64;         // pixels per em
    glm::vec4 colour{1.0f};  // straight alpha
    glm::vec4 outlineColour{0.12f, 0.12f, 0.2f, 1.0f};
    float outlineWidth = 0;        // pixels; at most about 0.12 em
    glm::vec2 shadowOffset{0.0f};  // pixels; zero = no shadow
    glm::vec4 shadowColour{0.0f, 0.0f, 0.0f, 0.35f};
    TextAlignH alignH = TextAlignH::Centre;
    TextAlignV alignV = TextAlignV::Middle;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    bool wrap = false;         // break lines at spaces to fit the rect width
    bool shrinkToFit = false;  // lower the size until the text fits the rect
    int maxLines = 0;          // a fit takes at most this many lines; 0 = any
};

struct GlyphQuad {
    UiRect rect;  // pixels, in the space of the layout box
    glm::vec2 uvTopLeft{0.0f}, uvBottomRight{0.0f};
};

// Width of the widest line and height of all lines (ascent to descent), pixels. UTF-8 input.
glm::vec2 measureText(const FontAtlas& fonts, std::string_view text, FontFace face, float size);
// The size `text` is drawn at in `box`: style.size, or less when shrinkToFit needs it to fit
// (outline included; with wrap, the largest size whose wrapped lines, at most maxLines, fit).
float fittedTextSize(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box);
// How `text` lies in `box` once fitted, for checking a layout: the size, the lines it takes
// there, whether it fits the box on at most maxLines lines at style.size itself, and where its
// glyphs' ink lies (each glyph's quad less the field's padding; the outline reaches further).
struct TextFit {
    float size = 0;
    int lines = 0;
    bool fitsAtSize = false;
    std::vector<UiRect> glyphs;  // ink of each drawn glyph, pixels
    UiRect ink;                  // around all of them; empty when nothing is drawn
};
TextFit fitText(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box);
// Glyph quads of `text` aligned inside `box`; a pure function, no GL. Lines break at '\n'.
std::vector<GlyphQuad> layoutText(const FontAtlas& fonts, std::string_view text, const TextStyle& style, UiRect box);

// ---- Draw list ------------------------------------------------------------------------------

struct UiDrawAssets {
    SpriteAtlas sprites;
    FontAtlas fonts;
};
// The sprites, and the fonts of a family (fontFamilyFiles) with the characters `characters` uses.
// With a cache folder (usualCacheFolder), the atlases and the sprites' mip chain are read from
// files baked by an earlier start when those match, and baked and written there otherwise.
UiDrawAssets loadUiDrawAssets(std::string_view fontFamily = "dejavu", std::string_view characters = {},
                              const std::string& cacheFolder = {});
// loadFontAtlas through the cache folder: the atlas an earlier start baked from the same font
// bytes for the same characters, or a fresh bake, then kept there.
FontAtlas cachedFontAtlas(const FontFiles& files, std::string_view characters, const std::string& cacheFolder);

// Horizontal fills from the left, Vertical from the bottom, Radial360 clockwise from the top.
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

struct UiImage {
    UiRect rect;
    UiTransform transform;
    SpriteId sprite;
    glm::vec4 colour{1.0f};  // straight alpha; the top colour of a gradient
    bool gradient = false;
    glm::vec4 bottomColour{1.0f};  // used when gradient is set
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1
    float cornerRadius = 0;   // 9-slice sprites: corner size in pixels; 0 = atlas border
    float outlineWidth = 0;   // pixels; drawn behind in outlineColour
    glm::vec4 outlineColour{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f};  // pixels; zero = no shadow
    glm::vec4 shadowColour{0.0f, 0.0f, 0.0f, 0.25f};
};

struct UiText {
    UiRect rect;
    UiTransform transform;
    std::string_view text;  // UTF-8; only read during addText
    TextStyle style;
};

// What the renderer uploads; exposed so that geometry can be checked without GL.
struct UiVertex {
    glm::vec2 position{0.0f};  // viewport pixels
    glm::vec2 uv{0.0f};
    glm::vec4 colour{0.0f};  // premultiplied
    glm::vec2 local{0.0f};   // 0..1 inside the item's rect, for radial fills
    glm::vec4 params{0.0f};  // kind (0 sprite, 1 text), radial amount (1 = whole),
                             // text: the field value drawn up to (0.5 = glyph edge,
                             // lower for an outline pass); a sprite's ramp (0 = grey)
};

class UiDrawList {
public:
    void clear() { vertexList.clear(); }
    void addImage(const UiDrawAssets& assets, const UiImage& image);
    void addText(const UiDrawAssets& assets, const UiText& text);
    const std::vector<UiVertex>& vertices() const { return vertexList; }  // 6 per quad

private:
    std::vector<UiVertex> vertexList;
};

// ---- Renderer -------------------------------------------------------------------------------

struct UiViewport {
    int x = 0, y = 0, width = 0, height = 0;  // framebuffer pixels, like glViewport
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Upload the atlases and build the shader; false (with one message) if GL refuses.
    bool load(const UiDrawAssets& assets);
    void unload();
    bool isLoaded() const { return program != 0; }
    // Uploads another font atlas in place of the loaded one (another language's letters).
    bool reloadFonts(const FontAtlas& fonts);
    // Alpha blended, depth test off; restores the depth, blend and cull state it found.
    // Runs of quads of one kind (sprites, text, radial fills) are drawn with that kind's own
    // program, in list order.
    void draw(const UiDrawList& list, UiViewport viewport);
    int lastDrawCalls() const { return drawCalls; }
    // Draws a quad of no area with each program, in the state draw() uses: a driver that makes
    // a program's code at its first draw (a software rasterizer: about 2 ms) makes it now, in a
    // frame with time to spare, and not in the frame that first shows a radial fill.
    void warmUp(UiViewport viewport);
    // Programs linked so far: the sprites' from load(), text's and radial fills' by the first
    // draw that has such quads.
    int linkedPrograms() const {
        int linked = 0;
        for (const LinkOnUse& p : programs) linked += p.program() != 0;
        return linked;
    }

private:
    void drawVertices(const std::vector<UiVertex>& vertices, UiViewport viewport);

    // A software rasterizer runs both sides of a branch for every pixel, so each kind of quad
    // gets a program that does only its own work: 0 grey sprite, 1 text, 2 radial fill (either
    // kind), 3 coloured picture (a sprite through its ramp). Each is linked by the first draw
    // with quads of its kind: a linked program costs a software rasterizer memory that stays,
    // and most screens have no radial fill and no picture.
    static constexpr int kPrograms = 4;
    LinkOnUse programs[kPrograms];
    unsigned useProgram(int kind);                            // links it when first asked; 0 when it does not link
    unsigned program = 0, vertexArray = 0, vertexBuffer = 0;  // program: programs[0], once loaded
    unsigned spriteTexture = 0, fontTexture = 0;
    int viewportSizeLocations[kPrograms] = {-1, -1, -1, -1};
    std::vector<SpriteRamp> ramps;  // the atlas's, for the programs' ramp uniforms
    size_t bufferCapacity = 0;      // vertices
    int drawCalls = 0;
};

}  // namespace engine
