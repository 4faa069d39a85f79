// Turns images and text into quads. Everything is built in the item's own rect space (viewport
// pixels before its transform), clipped for fills there, then placed by the transform.

#include "platform/ui/draw/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kSpriteKind = 0.0f, kTextKind = 1.0f;
constexpr float kWhole = 1.0f;  // radial amount that cuts nothing

glm::vec4 premultiply(glm::vec4 colour) { return {glm::vec3(colour) * colour.a, colour.a}; }

// Maps rect-space points to the viewport: scale, then rotation, about the pivot; then an offset.
struct Placement {
    glm::vec2 pivot{0.0f};
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 operator()(glm::vec2 p) const { return pivot + linear * (p - pivot) + offset; }
};

Placement placementOf(const UiRect& rect, const UiTransform& transform) {
    Placement placement;
    placement.pivot = {rect.x + transform.pivot.x * rect.width, rect.y + transform.pivot.y * rect.height};
    float c = std::cos(transform.rotation), s = std::sin(transform.rotation);
    placement.linear = glm::mat2(c, s, -s, c) * glm::mat2(transform.scale.x, 0, 0, transform.scale.y);
    return placement;
}

// An axis-aligned piece of an item: rect-space corners and the texture coordinates at them.
struct Patch {
    float x0, x1, y0, y1;  // y0 is the bottom
    float u0, u1, v0, v1;  // v0 belongs to y0
};

// Cuts the part of `patch` past `limit` along one axis (x when horizontal, else y).
bool clipPatch(Patch& patch, float limit, bool horizontal) {
    float& low = horizontal ? patch.x0 : patch.y0;
    float& high = horizontal ? patch.x1 : patch.y1;
    float& texLow = horizontal ? patch.u0 : patch.v0;
    float& texHigh = horizontal ? patch.u1 : patch.v1;
    if (low >= limit) return false;
    if (high > limit) {
        texHigh = texLow + (texHigh - texLow) * (limit - low) / (high - low);
        high = limit;
    }
    return true;
}

// What one layer of an image (shadow, outline or face) draws.
struct Layer {
    UiRect rect;            // rect space
    float corner;           // 9-slice corner size, pixels
    glm::vec4 top, bottom;  // premultiplied
    float clip;             // fill limit in rect space along the fill axis; huge = none
    float radial;           // radial amount, kWhole = none
};

void emitQuad(std::vector<UiVertex>& out, const Patch& patch, const Layer& layer, const Placement& place, glm::vec4 params) {
    const glm::vec2 corners[4] = {{patch.x0, patch.y0}, {patch.x1, patch.y0}, {patch.x1, patch.y1}, {patch.x0, patch.y1}};
    const glm::vec2 uvs[4] = {{patch.u0, patch.v0}, {patch.u1, patch.v0}, {patch.u1, patch.v1}, {patch.u0, patch.v1}};
    const glm::vec2 origin(layer.rect.x, layer.rect.y), size(layer.rect.width, layer.rect.height);
    for (int corner : {0, 1, 2, 0, 2, 3}) {
        UiVertex v;
        v.position = place(corners[corner]);
        v.uv = uvs[corner];
        v.local = (corners[corner] - origin) / glm::max(size, glm::vec2(1e-6f));
        v.colour = glm::mix(layer.bottom, layer.top, std::clamp(v.local.y, 0.0f, 1.0f));
        v.params = params;
        out.push_back(v);
    }
}

void emitLayer(std::vector<UiVertex>& out, const SpriteInfo& sprite, const Layer& layer, FillMethod fill,
               const Placement& place) {
    const UiRect& r = layer.rect;
    if (r.width <= 0 || r.height <= 0) return;
    // Column and row edges: one cell for a plain sprite, three by three for a 9-slice one.
    float xs[4], ys[4], us[4], vs[4];
    int cells = 1;
    xs[0] = r.x;
    ys[0] = r.y;
    us[0] = sprite.uvTopLeft.x;
    vs[0] = sprite.uvBottomRight.y;
    if (sprite.border > 0) {
        cells = 3;
        float corner = std::min({layer.corner, r.width * 0.5f, r.height * 0.5f});
        glm::vec2 uvSize = sprite.uvBottomRight - sprite.uvTopLeft;
        float borderU = uvSize.x * sprite.border / float(sprite.width);
        float borderV = uvSize.y * sprite.border / float(sprite.height);
        xs[1] = r.x + corner, xs[2] = r.x + r.width - corner;
        ys[1] = r.y + corner, ys[2] = r.y + r.height - corner;
        us[1] = sprite.uvTopLeft.x + borderU, us[2] = sprite.uvBottomRight.x - borderU;
        vs[1] = sprite.uvBottomRight.y - borderV, vs[2] = sprite.uvTopLeft.y + borderV;
    }
    xs[cells] = r.x + r.width;
    ys[cells] = r.y + r.height;
    us[cells] = sprite.uvBottomRight.x;
    vs[cells] = sprite.uvTopLeft.y;

    glm::vec4 params(kSpriteKind, layer.radial, 0, float(sprite.ramp));
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            Patch patch{xs[column], xs[column + 1], ys[row], ys[row + 1], us[column], us[column + 1], vs[row], vs[row + 1]};
            if (patch.x1 <= patch.x0 || patch.y1 <= patch.y0) continue;
            if (fill == FillMethod::Horizontal && !clipPatch(patch, layer.clip, true)) continue;
            if (fill == FillMethod::Vertical && !clipPatch(patch, layer.clip, false)) continue;
            emitQuad(out, patch, layer, place, params);
        }
    }
}

UiRect grow(UiRect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

}  // namespace

void UiDrawList::addImage(const UiDrawAssets& assets, const UiImage& image) {
    if (!image.sprite.isValid() || image.rect.width <= 0 || image.rect.height <= 0) return;
    const SpriteInfo& sprite = spriteInfo(assets.sprites, image.sprite);
    float amount = image.fill == FillMethod::None ? 1.0f : std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;

    Placement place = placementOf(image.rect, image.transform);
    float corner = image.cornerRadius > 0 ? image.cornerRadius : sprite.border;
    // Where the fill stops, in rect space; outline and shadow keep their width past it.
    auto clipFor = [&](float grownBy) {
        if (amount >= 1.0f) return 1e30f;
        if (image.fill == FillMethod::Horizontal) return image.rect.x + amount * image.rect.width + grownBy;
        return image.rect.y + amount * image.rect.height + grownBy;
    };
    float radial = image.fill == FillMethod::Radial360 && amount < 1.0f ? amount : kWhole;
    float outline = std::max(image.outlineWidth, 0.0f);

    if (image.shadowOffset != glm::vec2(0.0f)) {
        glm::vec4 colour = premultiply(image.shadowColour);
        Layer shadow{grow(image.rect, outline), corner + outline, colour, colour, clipFor(outline), radial};
        Placement shifted = place;
        shifted.offset = image.shadowOffset;  // shadows fall the same way whatever the rotation
        emitLayer(vertexList, sprite, shadow, image.fill, shifted);
    }
    if (outline > 0) {
        glm::vec4 colour = premultiply(image.outlineColour);
        Layer rim{grow(image.rect, outline), corner + outline, colour, colour, clipFor(outline), radial};
        emitLayer(vertexList, sprite, rim, image.fill, place);
    }
    glm::vec4 top = premultiply(image.colour);
    glm::vec4 bottom = image.gradient ? premultiply(image.bottomColour) : top;
    emitLayer(vertexList, sprite, Layer{image.rect, corner, top, bottom, clipFor(0), radial}, image.fill, place);
}

void UiDrawList::addText(const UiDrawAssets& assets, const UiText& text) {
    const FontAtlas& fonts = assets.fonts;
    // The fit is searched once; the layout then takes the size it found as given.
    TextStyle style = text.style;
    const float size = fittedTextSize(fonts, text.text, style, text.rect);
    style.size = size;
    style.shrinkToFit = false;
    std::vector<GlyphQuad> quads = layoutText(fonts, text.text, style, text.rect);
    if (quads.empty()) return;
    // The field falls by fieldPerPixel per baked pixel; an outline of w screen pixels spans
    // w * bakeSize / size baked pixels. The lowest edge stays clear of the padding's end.
    float outlineField = std::max(style.outlineWidth, 0.0f) * fonts.bakeSize / size * fonts.fieldPerPixel;
    float outlineEdge = std::max(0.5f - outlineField, 0.08f);
    bool outlined = style.outlineWidth > 0;

    // Each pass draws every glyph, so that no letter's outline lands on its neighbour's face.
    Placement place = placementOf(text.rect, text.transform);
    auto pass = [&](glm::vec2 offset, glm::vec4 colour, float edge) {
        Placement where = place;
        where.offset = offset;
        glm::vec4 premultiplied = premultiply(colour);
        Layer look{text.rect, 0, premultiplied, premultiplied, 0, kWhole};
        for (const GlyphQuad& q : quads) {
            Patch patch{q.rect.x,      q.rect.x + q.rect.width, q.rect.y,          q.rect.y + q.rect.height,
                        q.uvTopLeft.x, q.uvBottomRight.x,       q.uvBottomRight.y, q.uvTopLeft.y};
            emitQuad(vertexList, patch, look, where, glm::vec4(kTextKind, kWhole, edge, 0));
        }
    };
    if (style.shadowOffset != glm::vec2(0.0f)) pass(style.shadowOffset, style.shadowColour, outlined ? outlineEdge : 0.5f);
    if (outlined) pass({0, 0}, style.outlineColour, outlineEdge);
    pass({0, 0}, style.colour, 0.5f);
}

}  // namespace engine
