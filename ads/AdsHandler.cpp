/*
 * Passes the game's ad requests to the mediation package through one persistent handler, or
 * through a bare fallback while none is live. onCreate claims the shared `instance`, settles
 * consent, then initialises the package and asks for the banner. The static timeStore paces two
 * interstitial calls: update adds to it, and ShowIntestitial and the shuffled call set it back to
 * zero. The calls tied to a single network neither read nor reset it.
 */
#include "ads/AdsHandler.h"

#include <climits>
#include <memory>

#include "game/SaveKeys.h"
#include "platform/admediation/AdMediation.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

float AdsHandler::timeStore = 0.0f;
Ref<AdsHandler> AdsHandler::instance;

namespace {
AdMediation& package() { return *World::active().services.ads; }
SettingsStore& store() { return *World::active().services.settings; }
}  // namespace

AdsHandler& AdsHandler::Instance() {
    if (AdsHandler* live = instance.get()) return *live;
    // A facade on no entity, with both banner flags off. It lives as long as the program.
    static std::unique_ptr<AdsHandler> bare;
    if (!bare) {
        bare = std::make_unique<AdsHandler>();
        // With isBannerShow off, ShowBanner on this object does nothing; interstitial and rewarded
        // calls still go to the same package.
        bare->isBannerOnTop = false;
        bare->isBannerShow = false;
    }
    return *bare;
}

void AdsHandler::onCreate() {
    if (instance) {
        // The copy shares timeStore with the live handler, so an update on it would count the same
        // frame twice.
        discarded_ = true;
        world().destroy(entityId());
        return;
    }
    entity().persistent = true;
    instance = Ref<AdsHandler>::to(*this);
    // Only an unknown consent is filled in; an answer already set stays. It must be settled before
    // initialise.
    if (package().consent() == AdConsent::unknown) package().setConsent(AdConsent::granted);
    package().initialise();
    ShowBanner();
}

void AdsHandler::update() {
    if (!discarded_) timeStore += world().deltaTime;
}

void AdsHandler::ShowBanner() {
    // A banner already showing is left alone, so repeated calls don't request another.
    if (isBannerShow && !package().isBannerShowing())
        package().showBanner(isBannerOnTop ? BannerPosition::top : BannerPosition::bottom);
}

void AdsHandler::RemoveBanner() { package().hideBanner(); }

void AdsHandler::ShowIntestitial() {
    timeStore = 0.0f;
    package().showInterstitial();
}

void AdsHandler::ShowIntestitialAterTime(float) {
    // The limit is strict: at exactly 60.0 nothing is shown. ShowIntestitial resets the clock, so
    // the next one needs over 60 further seconds.
    if (timeStore > 60.0f) ShowIntestitial();
}

void AdsHandler::ShowShuffleVideoNetworkAdmob() {
    // A call refused here leaves the clock and the saved count untouched, so no network loses its
    // turn.
    if (!(timeStore > 10.0f)) return;
    timeStore = 0.0f;
    // Past the largest int the count starts again at 0, which keeps the parity alternating.
    const int stored = store().getInt(keys::AdsCount.name);
    const int count = stored < INT_MAX ? stored + 1 : 0;
    store().setInt(keys::AdsCount.name, count);
    // A stored 4 becomes 5, odd, so AdMob is asked; the next accepted call gets 6 and asks
    // VideoNetwork.
    if (count % 2 != 0) {
        log("Admob ad");
        package().showInterstitial("AdMob");
    } else {
        log("VideoNetwork ad");
        package().showInterstitial("VideoNetwork");
    }
}

void AdsHandler::ShowIntestitialADmob() { package().showInterstitial("AdMob"); }

void AdsHandler::ShowIntestitialVideoNetwork() { package().showInterstitial("VideoNetwork"); }

void AdsHandler::ShowChartboost() {
    if (package().isInterstitialAvailable()) package().showInterstitial("Chartboost");
}

void AdsHandler::ShowRewardedVideoAdmob() {
    package().showRewardedVideo([](bool watched) { Instance().CloseMethod(watched); }, "AdMob");
}

void AdsHandler::ShowRewardedVideo() {
    package().showRewardedVideo([](bool watched) { Instance().CloseMethod(watched); });
}

void AdsHandler::CloseMethod(bool) {}

const BehaviourType& AdsHandler::Type() {
    // ShowIntestitialAterTime's seconds are not used; buttons call it without an argument.
    static const auto type = BehaviourType::make<AdsHandler>(
        "AdsHandler", {field("isBannerOnTop", &AdsHandler::isBannerOnTop), field("isBannerShow", &AdsHandler::isBannerShow)},
        {operation("ShowBanner", &AdsHandler::ShowBanner), operation("RemoveBanner", &AdsHandler::RemoveBanner),
         operation("ShowIntestitial", &AdsHandler::ShowIntestitial),
         OperationInfo{"ShowIntestitialAterTime", false,
                       [](Behaviour& b, const std::string&) { static_cast<AdsHandler&>(b).ShowIntestitialAterTime(0.0f); }},
         operation("ShowShuffleVideoNetworkAdmob", &AdsHandler::ShowShuffleVideoNetworkAdmob),
         operation("ShowIntestitialADmob", &AdsHandler::ShowIntestitialADmob),
         operation("ShowIntestitialVideoNetwork", &AdsHandler::ShowIntestitialVideoNetwork),
         operation("ShowChartboost", &AdsHandler::ShowChartboost),
         operation("ShowRewardedVideoAdmob", &AdsHandler::ShowRewardedVideoAdmob),
         operation("ShowRewardedVideo", &AdsHandler::ShowRewardedVideo)});
    return type;
}

void RemoevBannerOnAwake::onEnable() { AdsHandler::Instance().RemoveBanner(); }

// Goes through ShowBanner, so a handler with isBannerShow off still shows none.
void RemoevBannerOnAwake::onDisable() { AdsHandler::Instance().ShowBanner(); }

const BehaviourType& RemoevBannerOnAwake::Type() {
    static const auto type = BehaviourType::make<RemoevBannerOnAwake>("RemoevBannerOnAwake", {}, {});
    return type;
}

}  // namespace morsela
