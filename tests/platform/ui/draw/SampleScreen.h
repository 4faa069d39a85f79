/*
 * Fills a caller's UiDrawList with a fixed screen that uses gradients, nine-slices, outlines,
 * shadows, fills, rotation and text together. add() is the entry point: it lays down the sky, then
 * calls one method per area, and these build their parts with image() and text() and append them
 * to the list. Later additions cover earlier ones, so the order of calls is the stacking order.
 * Drawing is left to the caller, and coordinates count up from the bottom left.
 */
#pragma once
// A sample screen in the game's look, on the 1080x1920 reference canvas: score panel, icon
// buttons, a progress bar, two answer swatches and the main button. Tests draw it to check the
// pieces together and save it as a picture to look at.

#include "platform/ui/draw/UiDraw.h"

namespace engine::test {

// Splits 0xRRGGBB into channels from 0 to 1: 0xFFC83D gives red 1, green 200 / 255 and blue 61 /
// 255. Alpha is a separate argument and is not multiplied in here, since the draw list does that.
inline glm::vec4 hex(unsigned rgb, float alpha = 1.0f) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

// Holds references to the assets and the list, so both must outlive it. Calling add() twice would
// append the screen twice, as nothing here clears the list.
class SampleScreen {
public:
    static constexpr int kWidth = 1080, kHeight = 1920;
    // Public so that a test can find the button's pixels without repeating its numbers. Its bottom
    // edge is 190 above the bottom of the screen.
    static constexpr UiRect kPlayButton{280, 190, 520, 170};
    static constexpr UiRect kLeftSwatch{130, 460, 380, 380};
    static constexpr unsigned kGreen = 0x3BD16F, kRed = 0xF0504A, kGold = 0xFFC83D, kInk = 0x27304D;

    SampleScreen(const UiDrawAssets& drawAssets, UiDrawList& into) : assets(drawAssets), list(into) {}

    void add() {
        UiImage sky = image("white", {0, 0, kWidth, kHeight}, hex(0x8FD3FF));
        // With a gradient, the image's own colour is at the top and bottomColour at the bottom.
        sky.gradient = true;
        sky.bottomColour = hex(0xC8F5DC);
        list.addImage(assets, sky);
        scorePanel();
        iconRow();
        table();
        swatches();
        playButton();
    }

private:
    UiImage image(const char* sprite, UiRect rect, glm::vec4 colour) const {
        UiImage out;
        out.sprite = findSprite(assets.sprites, sprite);
        out.rect = rect;
        out.colour = colour;
        return out;
    }
    void text(std::string_view words, UiRect rect, float size, glm::vec4 colour, TextAlignH alignH = TextAlignH::Centre,
              float outline = 0, glm::vec4 outlineColour = hex(kInk), glm::vec2 shadow = {0, 0}) {
        UiText out;
        out.rect = rect;
        out.text = words;
        out.style.size = size;
        out.style.colour = colour;
        out.style.alignH = alignH;
        out.style.outlineWidth = outline;
        out.style.outlineColour = outlineColour;
        out.style.shadowOffset = shadow;
        out.style.shadowColour = {0, 0, 0, 0.25f};
        // Lets a long label get smaller to stay in its rect, so the sizes passed in are upper
        // limits.
        out.style.shrinkToFit = true;
        list.addText(assets, out);
    }
    // A coloured badge with a white mark on it, as beside the wins and losses.
    void badge(const char* mark, glm::vec2 centre, float size, glm::vec4 colour, float fill = 1.0f) {
        UiImage disc = image("circle", {centre.x - size / 2, centre.y - size / 2, size, size}, colour);
        disc.outlineWidth = 6;
        // Darkens the colour to 70 percent for the rim; the 1 in the last place keeps its alpha.
        disc.outlineColour = colour * glm::vec4(0.7f, 0.7f, 0.7f, 1);
        list.addImage(assets, disc);
        UiImage icon =
            image(mark, {centre.x - size * 0.34f, centre.y - size * 0.34f, size * 0.68f, size * 0.68f}, {1, 1, 1, 1});
        // The mark is 0.68 of the disc and starts 0.34 before the centre, so it stays centred. A
        // fill below 1 shows just part of it, clockwise from the top.
        icon.fill = FillMethod::Radial360;
        icon.fillAmount = fill;
        list.addImage(assets, icon);
    }

    void scorePanel() {
        UiImage panel = image("rounded_rect", {40, 1690, 1000, 190}, {1, 1, 1, 0.92f});
        panel.cornerRadius = 60;
        panel.shadowOffset = {0, -10};
        panel.shadowColour = {0.1f, 0.2f, 0.4f, 0.18f};
        list.addImage(assets, panel);
        text("Level 3", {90, 1700, 400, 170}, 76, hex(kInk), TextAlignH::Left);
        // The centre at y 1785 is the middle of the panel, 1690 + 190 / 2, and the text rects
        // beside it share that middle.
        badge("tick", {620, 1785}, 104, hex(kGreen));
        text("12", {684, 1700, 120, 170}, 72, hex(kInk), TextAlignH::Left);
        badge("cross", {860, 1785}, 104, hex(kRed));
        text("4", {924, 1700, 90, 170}, 72, hex(kInk), TextAlignH::Left);
    }

    void roundButton(const char* icon, glm::vec2 centre, glm::vec4 colour) {
        UiImage disc = image("circle", {centre.x - 65, centre.y - 65, 130, 130}, colour);
        disc.outlineWidth = 7;
        disc.outlineColour = colour * glm::vec4(0.72f, 0.72f, 0.72f, 1);
        disc.shadowOffset = {0, -8};
        list.addImage(assets, disc);
        list.addImage(assets, image(icon, {centre.x - 40, centre.y - 40, 80, 80}, {1, 1, 1, 1}));
    }

    void iconRow() {
        roundButton("gear", {115, 1565}, hex(0x7B8CFF));
        roundButton("speaker", {265, 1565}, hex(0x7B8CFF));
        // A rewarded-video offer: gold pill, camera icon, coin reward.
        UiImage offer = image("rounded_rect", {620, 1505, 420, 120}, hex(kGold));
        offer.gradient = true;
        offer.bottomColour = hex(0xFFA928);
        // Half the height of 120, which rounds the ends fully and makes a pill.
        offer.cornerRadius = 60;
        offer.outlineWidth = 7;
        offer.outlineColour = hex(0xC77A12);
        offer.shadowOffset = {0, -8};
        list.addImage(assets, offer);
        list.addImage(assets, image("video", {650, 1525, 90, 80}, {1, 1, 1, 1}));
        text("+50", {745, 1505, 170, 120}, 64, {1, 1, 1, 1}, TextAlignH::Centre, 5, hex(0x9A5A00));
        list.addImage(assets, image("coin", {920, 1522, 90, 90}, hex(0xFFF0B0)));

        // Progress through the cycle: a track and its gold fill.
        UiImage track = image("bar", {240, 1400, 600, 56}, hex(0x3D4B7A, 0.3f));
        list.addImage(assets, track);
        // Has the same rect as the track and is cut by the fill, so its rounded left end matches
        // the track's. An amount of 0.2 shows 120 of the 600 units and agrees with the label 3 /
        // 15.
        UiImage progress = image("bar", {240, 1400, 600, 56}, hex(kGold));
        progress.fill = FillMethod::Horizontal;
        progress.fillAmount = 0.2f;
        list.addImage(assets, progress);
        list.addImage(assets, image("star", {200, 1388, 80, 80}, hex(kGold)));
        text("3 / 15", {240, 1340, 600, 56}, 40, hex(kInk));
    }

    void table() {
        // Drawn first so that it lies under the plate as a soft shadow, reaching 30 units below
        // it. The cake and the hand then go on top.
        list.addImage(assets, image("soft_circle", {290, 860, 500, 170}, {0.1f, 0.2f, 0.3f, 0.25f}));
        list.addImage(assets, image("plate", {340, 890, 400, 400}, {1, 1, 1, 1}));
        list.addImage(assets, image("cake", {430, 990, 220, 220}, hex(0xFF8FB8)));
        UiImage hand = image("hand", {640, 920, 160, 160}, {1, 1, 1, 1});
        // About 20 degrees counterclockwise, around the default pivot.
        hand.transform.rotation = 0.35f;
        list.addImage(assets, hand);
    }

    void swatch(UiRect rect, glm::vec4 colour, const char* name) {
        UiImage slot = image("rounded_rect", rect, colour);
        slot.cornerRadius = 70;
        slot.outlineWidth = 10;
        slot.outlineColour = {1, 1, 1, 1};
        slot.shadowOffset = {0, -14};
        slot.shadowColour = {0.1f, 0.15f, 0.3f, 0.3f};
        list.addImage(assets, slot);
        // Near the bottom of the swatch, since y runs up. The factor applies to all four channels,
        // so the label's outline is darker than the swatch and also 55 percent opaque.
        text(name, {rect.x, rect.y + 20, rect.width, 90}, 54, {1, 1, 1, 1}, TextAlignH::Centre, 5, colour * 0.55f);
    }

    void swatches() {
        swatch(kLeftSwatch, hex(0xFF7A3D), "Orange");
        swatch({570, 460, 380, 380}, hex(0x9B5CF6), "Purple");
        // Centred at (480, 810), 30 units in from the top right corner at (510, 840), so a badge
        // 120 wide overhangs both edges by 30. The fill of 0.7 leaves the tick partly drawn, which
        // gives the screen a real radial cut.
        badge("tick", {kLeftSwatch.x + kLeftSwatch.width - 30, kLeftSwatch.y + kLeftSwatch.height - 30}, 120, hex(kGreen),
              0.7f);
    }

    void playButton() {
        UiImage button = image("rounded_rect", kPlayButton, hex(0x4FE083));
        button.gradient = true;
        button.bottomColour = hex(0x2DB85C);
        // Half of the button's height of 170, so the ends are half circles and the rect's corners
        // show the sky.
        button.cornerRadius = 85;
        button.outlineWidth = 9;
        button.outlineColour = hex(0x1E8A45);
        button.shadowOffset = {0, -14};
        button.shadowColour = {0.05f, 0.25f, 0.1f, 0.35f};
        list.addImage(assets, button);
        text("PLAY", kPlayButton, 96, {1, 1, 1, 1}, TextAlignH::Centre, 7, hex(0x1E6B3A), {0, -6});
        text("Tap the bigger slice!", {40, 1300, 1000, 90}, 60, {1, 1, 1, 1}, TextAlignH::Centre, 6, hex(kInk), {0, -5});
    }

    const UiDrawAssets& assets;
    UiDrawList& list;
};

}  // namespace engine::test
