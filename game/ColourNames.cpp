/*
 * Turns the colour-name labels of a scene on or off and picks their text and contrast. follow()
 * decides each frame whether anything has changed, and only then calls apply(), which walks the
 * world's entities. A label without a text id gets one built from its swatch entity's name, so
 * that name decides which string is looked up.
 */
#include "game/ColourNames.h"

#include <cctype>

#include "game/SaveKeys.h"
#include "platform/lang/Lang.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
constexpr Color kDarkText{0.17f, 0.13f, 0.25f, 1.0f};
constexpr Color kLightText{1.0f};
// Relative brightness above which white letters lose against the swatch.
constexpr float kLightSwatch = 0.62f;

// The option a "Name" label names: its parent, when that is a coloured button.
const Entity* swatchOf(const Entity& label) {
    const Entity* parent = label.parent();
    return parent && parent->get<UIButton>() && parent->get<UIImage>() ? parent : nullptr;
}
}  // namespace

std::string colourTextId(const std::string& colourName) {
    std::string id = "colour.";
    // The cast keeps bytes above 127 from reaching std::tolower as negative values, where its
    // behaviour is undefined.
    for (char c : colourName) id += char(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

std::string colourText(const World& world, const std::string& colourName) {
    const std::string id = colourTextId(colourName);
    if (!world.services.strings || !world.services.strings->known(id)) return colourName;
    return world.services.strings->text(id);
}

// Green weighs most: yellow (1, 1, 0) gives 0.93 and takes dark text, while orange (1, 0.5, 0)
// gives 0.57 and takes white.
bool darkTextOn(const Color& colour) { return 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b > kLightSwatch; }

void ColourNames::apply(World& world, bool on) {
    world.forEachEntity([&](Entity& e) {
        if (e.name != "Name" || e.isDestroyed()) return;
        TextLabel* label = e.get<TextLabel>();
        const Entity* swatch = swatchOf(e);
        if (!label || !swatch) return;
        label->enabled = on;
        if (!on) return;
        if (label->textId.empty()) label->textId = colourTextId(swatch->name);
        // For an id the tables lack, the label keeps the text it already has.
        if (world.services.strings && world.services.strings->known(label->textId))
            label->text = world.services.strings->text(label->textId);
        const bool dark = darkTextOn(swatch->get<UIImage>()->color);
        label->color = dark ? kDarkText : kLightText;
        label->outline = !dark;
    });
}

void ColourNames::follow(World& world) {
    const SettingsStore* store = world.services.settings;
    const uint64_t revision = store ? store->revision() : 0;
    if (applied_ && revision == readRevision_ && appliedLoads_ == world.sceneLoads()) return;
    readRevision_ = revision;
    const bool wanted = store && store->getInt(keys::ColourNames.name) == 1;
    // A write to some other key also changes the revision; the setting then reads the same and the
    // labels are left alone.
    if (applied_ && wanted == on_ && appliedLoads_ == world.sceneLoads()) return;
    // A scene that never showed names needs no pass while the setting stays off.
    const bool needed = wanted || on_;
    // Set only after needed was worked out from the old value: the change from on to off is the
    // pass that hides the labels.
    on_ = wanted;
    applied_ = true;
    appliedLoads_ = world.sceneLoads();
    if (needed) apply(world, on_);
}

}  // namespace morsela
