/*
 * Steps through a list of pictures, one per LoadAD, with the position kept in the settings store
 * rather than in the object. LoadAD leaves the chosen index in numberAD and ClickADs opens the
 * link at that index, so both lists must be in the same order. The privacy button opens an address
 * taken from the game's settings.
 */
#include "ads/LocalAdsShuffler.h"

#include "game/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

void LocalAdsShuffler::start() { LoadAD(); }

void LocalAdsShuffler::LoadAD() {
    SettingsStore& store = *world().services.settings;
    const int stored = store.getInt(keys::AdsNumber.name);
    // As a signed int, an empty list gives count - 1 = -1, where size_t would wrap to a huge
    // value. With three pictures the index runs 0, 1, 2, 0.
    const int count = int(AdsImages.size());
    // A stored index past the end (the list was shortened) starts the list again.
    const int next = stored >= 0 && stored < count - 1 ? stored + 1 : 0;
    store.setInt(keys::AdsNumber.name, next);
    // The index just worked out, not a read-back: a failed write must not bring back the old one.
    numberAD = next;
    // An empty list fails the range test and leaves the sprite as it was.
    if (UIImage* image = entity().get<UIImage>(); image && numberAD >= 0 && numberAD < count)
        image->sprite = AdsImages[size_t(numberAD)];
}

void LocalAdsShuffler::ClickADs() {
    // Checked against its own list, which may be shorter than AdsImages.
    if (numberAD >= 0 && numberAD < int(linksAndroid.size())) world().services.openUrl(linksAndroid[size_t(numberAD)]);
}

const BehaviourType& LocalAdsShuffler::Type() {
    static const auto type = BehaviourType::make<LocalAdsShuffler>(
        "LocalAdsShuffler",
        {field("AdsImages", &LocalAdsShuffler::AdsImages), field("linksAndroid", &LocalAdsShuffler::linksAndroid),
         field("linkIOS", &LocalAdsShuffler::linkIOS)},
        {operation("LoadAD", &LocalAdsShuffler::LoadAD), operation("ClickADs", &LocalAdsShuffler::ClickADs)});
    return type;
}

void privacy::clickPrivacy() {
    const std::string url = world().services.gameSetting ? world().services.gameSetting("privacyPolicyUrl") : "";
    if (url.empty()) {
        warn("content/game.json has no privacyPolicyUrl; the privacy button opens nothing");
        return;
    }
    world().services.openUrl(url);
}

const BehaviourType& privacy::Type() {
    static const auto type = BehaviourType::make<privacy>("privacy", {}, {operation("clickPrivacy", &privacy::clickPrivacy)});
    return type;
}

const BehaviourType& AdsShufflingScript::Type() {
    static const auto type = BehaviourType::make<AdsShufflingScript>("AdsShufflingScript", {}, {});
    return type;
}

}  // namespace morsela
