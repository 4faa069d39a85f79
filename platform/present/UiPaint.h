// The GL side's 2D pen: UI items, screen-space particles and the ad layer as UiDrawList items.
// Geometry comes in reference units (1080 x 1920) and is scaled to the view's pixels here.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/present/PresentScene.h"
#include "platform/render/Render.h"
#include "platform/ui/draw/UiDraw.h"

namespace engine::present {

// Sprite ids by name; an unknown name is reported once.
class SpriteCache {
public:
    SpriteId get(const SpriteAtlas& atlas, const std::string& name);

private:
    std::unordered_map<std::string, SpriteId> ids;
};

// A text as the pen handed it to the draw list, for checks of a layout.
struct PenText {
    std::string text;
    UiRect rect;      // view pixels
    TextStyle style;  // as designed, before any shrinking
};

struct UiPen {
    UiDrawList& list;
    const UiDrawAssets& assets;
    SpriteCache& sprites;
    float scale;                            // view pixels per reference unit
    int items = 0;                          // images and texts added
    std::vector<PenText>* texts = nullptr;  // when set, every text added is also written here

    UiRect rect(glm::vec2 min, glm::vec2 size) const {
        return {min.x * scale, min.y * scale, size.x * scale, size.y * scale};
    }
    SpriteId sprite(const std::string& name) { return sprites.get(assets.sprites, name); }
    // A plain tinted sprite; 9-slice sprites get rounded corners of `corner` reference units.
    void image(const std::string& spriteName, glm::vec2 min, glm::vec2 size, glm::vec4 colour, float corner = 0.0f);
    // `lines`: the most the text wraps to before it shrinks.
    void text(const std::string& text, glm::vec2 min, glm::vec2 size, float fontSize, glm::vec4 colour, bool bold = true,
              bool outline = false, TextAlignH align = TextAlignH::Centre, int lines = 1);
    void add(const UiImage& image) {
        list.addImage(assets, image);
        ++items;
    }
    void add(const UiText& text);
};

// How a label is drawn: the style the presenter gives a TextLabel of `item`, at `scale` view
// pixels per reference unit.
TextStyle labelStyle(const UiItem& item, float scale);
TextStyle labelStyle(float pixels, glm::vec4 colour, bool bold, bool outline, TextAlignH align, int lines = 1);

void appendUiItem(UiPen& pen, const UiItem& item);
void appendScreenParticles(UiPen& pen, const std::vector<ParticleSprite>& sprites);
void appendAds(UiPen& pen, const AdsItem& ads);

}  // namespace engine::present
