// UI elements and screen-space particles as draw list items.
#include "platform/present/UiPaint.h"

#include <algorithm>
#include <cmath>

namespace engine::present {

namespace {

// Corners of rounded panels at the reference size, as the atlas draws them; smaller elements
// get at most half their shorter side so that they become pills, never bulge.
constexpr float kCorner = 48.0f;
constexpr float kOutline = 8.0f;      // reference units
constexpr float kShadowDrop = 10.0f;  // reference units, straight down

glm::vec4 darker(glm::vec4 c, float f) { return {glm::vec3(c) * f, c.a}; }

UiTransform transformOf(const UiItem& item) {
    UiTransform t;
    t.rotation = glm::radians(item.rotation);
    t.pivot = {item.size.x > 0.0f ? (item.pivot.x - item.min.x) / item.size.x : 0.5f,
               item.size.y > 0.0f ? (item.pivot.y - item.min.y) / item.size.y : 0.5f};
    return t;
}

FillMethod fillOf(Fill f) {
    switch (f) {
        case Fill::Horizontal: return FillMethod::Horizontal;
        case Fill::Vertical: return FillMethod::Vertical;
        case Fill::Radial: return FillMethod::Radial360;
        case Fill::None: break;
    }
    return FillMethod::None;
}

TextAlignH alignOf(Align a) {
    switch (a) {
        case Align::Left: return TextAlignH::Left;
        case Align::Right: return TextAlignH::Right;
        case Align::Centre: break;
    }
    return TextAlignH::Centre;
}

}  // namespace

// Outlined, bold, shadowed text: legible over any colour. It wraps at spaces onto the lines its
// design gives it and shrinks only when it still does not fit.
TextStyle labelStyle(float pixels, glm::vec4 colour, bool bold, bool outline, TextAlignH align, int lines) {
    TextStyle style;
    style.face = bold ? FontFace::Bold : FontFace::Regular;
    style.size = pixels;
    style.colour = colour;
    style.alignH = align;
    style.alignV = TextAlignV::Middle;
    style.maxLines = std::max(1, lines);
    style.wrap = style.maxLines > 1;
    style.shrinkToFit = true;
    if (outline) {
        // Outline and shadow are shares of the font size and keep their proportion at any scale:
        // 40 pixels give a 3.2 pixel outline and a shadow 2 pixels lower. Their alpha follows the
        // text colour, so a fading label fades whole.
        style.outlineWidth = 0.08f * pixels;
        style.outlineColour = {0.12f, 0.12f, 0.2f, colour.a};
        style.shadowOffset = {0.0f, -0.05f * pixels};
        style.shadowColour = {0.0f, 0.0f, 0.0f, 0.3f * colour.a};
    }
    return style;
}

TextStyle labelStyle(const UiItem& item, float scale) {
    return labelStyle(item.fontSize * scale, item.textColour, item.bold, item.textOutline, alignOf(item.align), item.lines);
}

void UiPen::add(const UiText& text) {
    list.addText(assets, text);
    ++items;
    // The record takes its own copy of the characters, so it stays valid after the caller's text
    // is gone.
    if (texts) texts->push_back({std::string(text.text), text.rect, text.style});
}

SpriteId SpriteCache::get(const SpriteAtlas& atlas, const std::string& name) {
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    SpriteId id = findSprite(atlas, name);  // reports an unknown name, once, here
    // An invalid id is stored as well, so a failed lookup is not repeated. The key is the name
    // alone, which ties one cache to one atlas.
    ids.emplace(name, id);
    return id;
}

void UiPen::image(const std::string& spriteName, glm::vec2 min, glm::vec2 size, glm::vec4 colour, float corner) {
    UiImage image;
    image.rect = rect(min, size);
    image.sprite = sprite(spriteName);
    image.colour = colour;
    // The limit is applied in reference units before scaling: a corner of 48 on a 200 x 60 image
    // becomes 30, or 15 pixels at scale 0.5.
    if (corner > 0.0f) image.cornerRadius = std::min(corner, 0.5f * std::min(size.x, size.y)) * scale;
    add(image);
}

void UiPen::text(const std::string& text, glm::vec2 min, glm::vec2 size, float fontSize, glm::vec4 colour, bool bold,
                 bool outline, TextAlignH align, int lines) {
    UiText t;
    t.rect = rect(min, size);
    t.text = text;
    t.style = labelStyle(fontSize * scale, colour, bold, outline, align, lines);
    add(t);
}

// One transform serves image and text, so a turned panel and its label turn about the same pivot.
// The image enters the list ahead of the text, and a part with zero alpha is left out and not
// counted in the pen's items.
void appendUiItem(UiPen& pen, const UiItem& item) {
    const UiTransform transform = transformOf(item);
    if (item.hasImage && item.colour.a > 0.0f) {
        UiImage image;
        image.rect = pen.rect(item.min, item.size);
        image.transform = transform;
        image.sprite = pen.sprite(item.sprite);
        image.colour = item.colour;
        image.gradient = item.gradient;
        image.bottomColour = item.bottomColour;
        image.fill = fillOf(item.fill);
        image.fillAmount = std::clamp(item.fillAmount, 0.0f, 1.0f);
        // Only sprites with a border get rounded corners. The id is tested first, so an invalid
        // one never reaches spriteInfo.
        if (image.sprite.isValid() && spriteInfo(pen.assets.sprites, image.sprite).border > 0.0f)
            image.cornerRadius = std::min(kCorner, 0.5f * std::min(item.size.x, item.size.y)) * pen.scale;
        if (item.outline) {
            image.outlineWidth = kOutline * pen.scale;
            // The darkening leaves alpha alone, so the outline is as transparent as the face.
            image.outlineColour = darker(item.colour, 0.62f);
            image.shadowOffset = {0.0f, -kShadowDrop * pen.scale};
            image.shadowColour = {0.0f, 0.0f, 0.0f, 0.22f * item.colour.a};
        }
        pen.add(image);
    }
    if (item.hasText && item.textColour.a > 0.0f) {
        UiText text;
        text.rect = pen.rect(item.min, item.size);
        text.transform = transform;
        text.text = item.text;
        text.style = labelStyle(item, pen.scale);
        pen.add(text);
    }
}

void appendScreenParticles(UiPen& pen, const std::vector<ParticleSprite>& sprites) {
    for (const ParticleSprite& s : sprites) {
        if (s.color.a <= 0.0f || s.size <= 0.0f) continue;
        const char* name = "soft_circle";
        switch (s.shape) {
            case SpriteShape::Square: name = "white"; break;
            case SpriteShape::Star: name = "star"; break;
            case SpriteShape::Droplet: name = "circle"; break;
            case SpriteShape::SoftDisc:
            case SpriteShape::Puff: break;
        }
        UiImage image;
        // Position and size are in reference units and the position is the middle: at scale 0.5 a
        // particle of size 20 at (100, 200) gets a 10 pixel square starting at (45, 95).
        const glm::vec2 centre = glm::vec2(s.position) * pen.scale;
        const float size = s.size * pen.scale;
        image.rect = {centre.x - 0.5f * size, centre.y - 0.5f * size, size, size};
        image.transform.rotation = s.rotation;
        // The sign of flip is dropped, so both faces show alike, and the floor keeps an edge-on
        // particle visible as a sliver: -0.5 gives 0.5 and 0.02 gives 0.08.
        image.transform.scale = {std::max(std::abs(s.flip), 0.08f), s.shape == SpriteShape::Square ? 0.6f : 1.0f};
        image.sprite = pen.sprite(name);
        // Glows cannot add light in the UI pass; a brighter face stands in for them.
        image.colour = s.additive ? glm::vec4(glm::min(glm::vec3(s.color) * 1.15f, glm::vec3(1.0f)), s.color.a) : s.color;
        pen.add(image);
    }
}

}  // namespace engine::present
