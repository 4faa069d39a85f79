// The simulated ads as a player sees them: a banner strip, and fullscreen interstitial and
// rewarded overlays with the network's name, a countdown and a close button. Reference units.
#include "platform/present/UiPaint.h"

#include <algorithm>
#include <cmath>

namespace engine::present {

namespace {

const glm::vec4 kInk{0.14f, 0.15f, 0.22f, 1.0f};
const glm::vec4 kMutedInk{0.42f, 0.44f, 0.52f, 1.0f};
const glm::vec4 kWhite{1.0f};
const glm::vec4 kGreen{0.231f, 0.820f, 0.435f, 1.0f};  // #3BD16F
const glm::vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};     // #FFC83D

// Each network has its own colour, so a screenshot tells at a glance which one filled.
glm::vec4 networkColour(const std::string& network) {
    if (network == "AdMob") return {0.26f, 0.52f, 0.96f, 1.0f};
    if (network == "Chartboost") return {0.13f, 0.70f, 0.56f, 1.0f};
    if (network == "VideoNetwork") return {0.94f, 0.42f, 0.24f, 1.0f};
    return {0.56f, 0.44f, 0.86f, 1.0f};
}

glm::vec4 lighter(glm::vec4 c, float t) { return {glm::mix(glm::vec3(c), glm::vec3(1.0f), t), c.a}; }

void appendBanner(UiPen& pen, const AdsItem& ads) {
    const glm::vec2 at = ads.bannerMin, size = ads.bannerSize;
    const glm::vec4 brand = networkColour(ads.bannerNetwork);
    const float h = size.y;
    // The strip, with a hairline on the side that faces the game.
    pen.image("white", at, size, {0.985f, 0.985f, 1.0f, 1.0f});
    const float edgeY = ads.bannerOnTop ? at.y : at.y + h - 4.0f;
    pen.image("white", {at.x, edgeY}, {size.x, 4.0f}, {0.80f, 0.82f, 0.88f, 1.0f});
    // App icon, name and pitch.
    const float icon = h * 0.72f, pad = (h - icon) * 0.5f;
    pen.image("rounded_rect", {at.x + 24.0f, at.y + pad}, {icon, icon}, brand, icon * 0.24f);
    pen.image("play", {at.x + 24.0f + icon * 0.25f, at.y + pad + icon * 0.25f}, {icon * 0.5f, icon * 0.5f}, kWhite);
    const float textX = at.x + 24.0f + icon + 24.0f;
    const float ctaWidth = 230.0f, ctaHeight = h * 0.6f;
    const float textWidth = at.x + size.x - ctaWidth - 40.0f - textX;
    const std::string& name = ads.bannerNetwork.empty() ? ads.texts.sponsored : ads.bannerNetwork;
    pen.text(name, {textX, at.y + h * 0.5f}, {textWidth, h * 0.42f}, h * 0.3f, kInk, true, false, TextAlignH::Left);
    pen.text(ads.texts.pitch, {textX, at.y + h * 0.12f}, {textWidth, h * 0.36f}, h * 0.22f, kMutedInk, false, false,
             TextAlignH::Left);
    // The call to action, and the little "Ad" mark every banner carries.
    const glm::vec2 cta{at.x + size.x - ctaWidth - 24.0f, at.y + (h - ctaHeight) * 0.5f};
    pen.image("rounded_rect", cta, {ctaWidth, ctaHeight}, kGreen, ctaHeight * 0.5f);
    // The word keeps clear of the pill's round ends, shrinking where it is long ("INSTALLIEREN").
    const float ctaPad = ctaHeight * 0.12f;
    pen.text(ads.texts.install, {cta.x + ctaPad, cta.y}, {ctaWidth - 2.0f * ctaPad, ctaHeight}, ctaHeight * 0.42f, kWhite,
             true, false);
    // The tag grows with its word ("Ad", "Anzeige"), so that the word keeps its size.
    const float tagWidth = std::max(58.0f, measureText(pen.assets.fonts, ads.texts.mark, FontFace::Bold, 24.0f).x + 20.0f);
    const glm::vec2 tag{at.x + 6.0f, at.y + h - 38.0f};
    pen.image("rounded_rect", tag, {tagWidth, 32.0f}, kGold, 8.0f);
    pen.text(ads.texts.mark, tag, {tagWidth, 32.0f}, 24.0f, kInk, true, false);
}

void appendOverlay(UiPen& pen, const AdsItem& ads) {
    const bool rewarded = ads.overlayKind == AdOverlayKind::Rewarded;
    const glm::vec4 brand = networkColour(ads.overlayNetwork);
    const int seconds = int(std::ceil(ads.secondsLeft - 1e-6));  // as the countdown text counts
    // The game dims behind the ad, which takes the whole view.
    pen.image("white", {0.0f, 0.0f}, {1080.0f, 1920.0f}, {0.04f, 0.05f, 0.10f, 0.86f});
    const glm::vec2 card{90.0f, 250.0f}, cardSize{900.0f, 1400.0f};
    {
        UiImage panel;
        panel.rect = pen.rect(card, cardSize);
        panel.sprite = pen.sprite("rounded_rect");
        panel.colour = lighter(brand, 0.25f);
        panel.gradient = true;
        panel.bottomColour = brand * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f);
        panel.cornerRadius = 64.0f * pen.scale;
        panel.shadowOffset = {0.0f, -16.0f * pen.scale};
        panel.shadowColour = {0.0f, 0.0f, 0.0f, 0.35f};
        pen.add(panel);
    }
    const float cx = card.x + cardSize.x * 0.5f;
    // The card's texts keep a margin of a tenth of its width on each side, however long a
    // network's name or a language's word: they shrink rather than run to the edges.
    const float margin = 90.0f, inner = cardSize.x - 2.0f * margin;
    pen.text(ads.texts.title, {card.x + margin, card.y + cardSize.y - 150.0f}, {inner, 100.0f}, 52.0f,
             {1.0f, 1.0f, 1.0f, 0.9f}, false, false);
    // A big play button in a soft halo, as a video ad shows before it starts.
    const float halo = 420.0f, disc = 300.0f;
    const float cy = card.y + 860.0f;
    pen.image("soft_circle", {cx - halo * 0.5f, cy - halo * 0.5f}, {halo, halo}, {1.0f, 1.0f, 1.0f, 0.35f});
    pen.image("circle", {cx - disc * 0.5f, cy - disc * 0.5f}, {disc, disc}, kWhite);
    pen.image("play", {cx - disc * 0.26f, cy - disc * 0.3f}, {disc * 0.6f, disc * 0.6f}, brand);
    pen.text(ads.overlayNetwork.empty() ? ads.texts.sponsored : ads.overlayNetwork, {card.x + margin, card.y + 440.0f},
             {inner, 150.0f}, 86.0f, kWhite, true, true);
    // The countdown: how long the ad has left, or what the player gets for watching. Its words
    // keep clear of the pill's round ends (and of the gift beside them).
    const std::string& line = ads.texts.countdown;
    const glm::vec2 pill{cx - 370.0f, card.y + 110.0f}, pillSize{740.0f, 140.0f};
    const float pillPad = 56.0f, gift = 136.0f;
    pen.image("rounded_rect", pill, pillSize, {0.0f, 0.0f, 0.0f, 0.3f}, 70.0f);
    if (rewarded) {
        pen.image(seconds > 0 ? "gift" : "tick", {pill.x + 36.0f, pill.y + 25.0f}, {90.0f, 90.0f},
                  seconds > 0 ? kGold : kGreen);
        pen.text(line, {pill.x + gift, pill.y}, {pillSize.x - gift - pillPad, pillSize.y}, 56.0f, kWhite, true, false);
    } else {
        pen.text(line, {pill.x + pillPad, pill.y}, {pillSize.x - 2.0f * pillPad, pillSize.y}, 56.0f, kWhite, true, false);
    }
    // The close button where the ad package takes its presses; dim while a reward is still owed.
    const float alpha = rewarded && seconds > 0 ? 0.55f : 1.0f;
    const glm::vec2 c = ads.closeMin, cs = ads.closeSize;
    pen.image("circle", c, cs, {1.0f, 1.0f, 1.0f, 0.9f * alpha});
    pen.image("circle", c + cs * 0.06f, cs * 0.88f, {0.12f, 0.13f, 0.2f, 0.92f * alpha});
    pen.image("close", c + cs * 0.25f, cs * 0.5f, {1.0f, 1.0f, 1.0f, alpha});
}

}  // namespace

void appendAds(UiPen& pen, const AdsItem& ads) {
    if (ads.banner) appendBanner(pen, ads);
    if (ads.overlay) appendOverlay(pen, ads);
}

}  // namespace engine::present
