// The texts of a frame as the pen lays them out, with how each fits its box: for checks of a
// layout (Present.h, layOutTexts) without drawing. The fonts are the ones a frame draws with.
#include "platform/present/UiPaint.h"

#include <map>

namespace engine::present {

namespace {

LaidOutText laidOut(std::string text, EntityId entity, UiRect rect, const TextStyle& style, const FontAtlas& fonts) {
    LaidOutText t;
    const TextFit fit = fitText(fonts, text, style, rect);
    t.text = std::move(text);
    t.entity = entity;
    t.min = {rect.x, rect.y};
    t.size = {rect.width, rect.height};
    t.designSize = style.size;
    t.drawnSize = fit.size;
    t.designLines = style.maxLines;
    t.lines = fit.lines;
    t.fitsAsDesigned = fit.fitsAtSize;
    t.inkMin = {fit.ink.x, fit.ink.y};
    t.inkSize = {fit.ink.width, fit.ink.height};
    for (const UiRect& g : fit.glyphs) t.glyphs.push_back({g.x, g.y, g.width, g.height});
    return t;
}

}  // namespace

std::vector<LaidOutText> layOutTexts(const std::vector<UiItem>& items, const AdsItem& ads, float scale,
                                     const std::string& fontFamily, const std::string& characters) {
    // CPU only, one set for each language's letters, as the painter would bake them.
    static std::map<std::string, UiDrawAssets> baked;
    auto found = baked.find(fontFamily + '\n' + characters);
    if (found == baked.end())
        found = baked.emplace(fontFamily + '\n' + characters, loadUiDrawAssets(fontFamily, characters)).first;
    const UiDrawAssets& assets = found->second;
    std::vector<LaidOutText> out;
    for (const UiItem& item : items) {
        if (!item.hasText || item.textColour.a <= 0.0f) continue;
        const UiRect rect{item.min.x * scale, item.min.y * scale, item.size.x * scale, item.size.y * scale};
        out.push_back(laidOut(item.text, item.entity, rect, labelStyle(item, scale), assets.fonts));
    }
    // The ad layer's own texts, through the pen that draws them.
    UiDrawList list;
    SpriteCache sprites;
    std::vector<PenText> texts;
    UiPen pen{list, assets, sprites, scale};
    pen.texts = &texts;
    appendAds(pen, ads);
    for (PenText& t : texts) out.push_back(laidOut(std::move(t.text), EntityId{}, t.rect, t.style, assets.fonts));
    return out;
}

}  // namespace engine::present
