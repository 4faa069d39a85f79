// Ad mediation, simulated. Sections:
//   networks       which network serves which kind of ad
//   geometry       where the banner and the close button sit on the reference screen
//   the package    requests, the ad on screen, deliveries at update()

#include "platform/admediation/AdMediation.h"

#include "platform/admediation/AdConsentFile.h"

#include <cassert>
#include <utility>
#include <vector>

namespace engine {
namespace {

// --- networks ---------------------------------------------------------------------------------

struct Network {
    const char* name;
    bool banners, interstitials, rewarded;
};

// In waterfall order: a request for any network goes to the first that serves its kind.
const Network networks[] = {
    {"AdMob", true, true, true},
    {"Chartboost", false, true, true},
    {"VideoNetwork", false, true, true},
};

// Names are compared exactly, case included, so "admob" finds nothing.
const Network* findNetwork(const std::string& name) {
    for (const Network& network : networks)
        if (name == network.name) return &network;
    return nullptr;
}

bool serves(const Network& network, AdKind kind) {
    switch (kind) {
        case AdKind::banner: return network.banners;
        case AdKind::interstitial: return network.interstitials;
        case AdKind::rewarded: return network.rewarded;
    }
    return false;
}

// --- geometry ---------------------------------------------------------------------------------

const float screenWidth = 1080, screenHeight = 1920;
const float bannerHeight = 168;  // a 50-point phone banner at the reference screen's density
const float closeButtonSize = 120, closeButtonMargin = 40;

AdRect bannerArea(BannerPosition position) {
    // y grows upwards from the bottom edge: a top banner starts at 1920 - 168 = 1752, a bottom one
    // at 0.
    float y = position == BannerPosition::top ? screenHeight - bannerHeight : 0;
    return AdRect{0, y, screenWidth, bannerHeight};
}

AdRect closeButtonArea() {
    // Top right corner: x is 1080 - 40 - 120 = 920 and y is 1920 - 40 - 120 = 1760.
    return AdRect{screenWidth - closeButtonMargin - closeButtonSize, screenHeight - closeButtonMargin - closeButtonSize,
                  closeButtonSize, closeButtonSize};
}

// Timers sum frame times of 1/60 s; a run of them lands a hair under a whole number.
const double timeSlack = 1e-9;

}  // namespace

// `mode` is written only on a match, so a caller's default survives an unknown word.
bool parseAdMode(const std::string& text, AdMode& mode) {
    const std::pair<const char*, AdMode> names[] = {
        {"watch", AdMode::watch}, {"skip", AdMode::skip}, {"nofill", AdMode::nofill}, {"interactive", AdMode::interactive}};
    for (const auto& [name, value] : names) {
        if (text == name) {
            mode = value;
            return true;
        }
    }
    return false;
}

// These words are also what the consent file holds. Changing one would make files already saved
// with it load as unknown.
const char* adConsentName(AdConsent consent) {
    switch (consent) {
        case AdConsent::granted: return "granted";
        case AdConsent::denied: return "denied";
        case AdConsent::unknown: return "unknown";
    }
    return "unknown";
}

// --- the package ------------------------------------------------------------------------------

struct AdMediation::Impl {
    struct Showing {
        AdKind kind;
        std::string network;
        // Copied from the config when the ad opens, in seconds.
        double length;
        double elapsed = 0;
        RewardedCallback onComplete;
        ClosedCallback onClosed;
    };

    // A callback waiting for the next update().
    struct Delivery {
        // Chooses the callback to run: `onComplete` with `watched` for a rewarded ad, `onClosed`
        // for an interstitial.
        bool isRewarded;
        bool watched;
        RewardedCallback onComplete;
        ClosedCallback onClosed;
    };

    AdMediationConfig config;
    AdObserver observer;
    AdConsent consent = AdConsent::unknown;
    bool initialised = false;
    std::optional<AdBanner> banner;
    std::optional<Showing> showing;
    std::vector<Delivery> deliveries;
    // Holds the latest problem; a later success does not clear it.
    std::string lastError;

    void report(const char* op, const std::string& network) {
        // Sent before the outcome is known, so requests that end up refused are reported too. An
        // empty network name is reported as "any".
        if (observer) observer(AdEvent{AdEvent::Type::request, op, network.empty() ? "any" : network, false});
    }

    // The network that fills a request, or "" when none does.
    std::string fill(AdKind kind, const std::string& requested) const {
        // Until initialise() is called, requests go unfilled just as in nofill mode.
        if (!initialised || config.mode == AdMode::nofill) return "";
        if (requested.empty()) {
            for (const Network& network : networks)
                if (serves(network, kind)) return network.name;
            return "";
        }
        // A named network is not swapped for another: a banner asked of "Chartboost" gives "",
        // while one asked of no network in particular goes to "AdMob".
        const Network* network = findNetwork(requested);
        return network && serves(*network, kind) ? requested : "";
    }

    void checkName(const std::string& requested) {
        if (!requested.empty() && !findNetwork(requested))
            lastError = "Ads: unknown network \"" + requested + "\" (AdMob, Chartboost, VideoNetwork); nothing shown";
    }

    // A refusal is queued instead of called back at once, so the caller hears of it from update()
    // and not in the middle of its own show call.
    void refuse(RewardedCallback onComplete, ClosedCallback onClosed, bool isRewarded) {
        deliveries.push_back(Delivery{isRewarded, false, std::move(onComplete), std::move(onClosed)});
    }

    void showFullscreen(AdKind kind, const std::string& requested, RewardedCallback onComplete, ClosedCallback onClosed) {
        checkName(requested);
        bool isRewarded = kind == AdKind::rewarded;
        std::string network = fill(kind, requested);
        // One fullscreen ad at a time. A second request is answered as not watched or closed at a
        // coming update, and the ad on screen plays on undisturbed.
        if (network.empty() || showing) {
            refuse(std::move(onComplete), std::move(onClosed), isRewarded);
            return;
        }
        double length = isRewarded ? config.rewardedSeconds : config.interstitialSeconds;
        showing = Showing{kind, network, length, 0, std::move(onComplete), std::move(onClosed)};
    }

    // Reads `showing` unchecked, so callers make sure an ad is up first.
    bool hasPlayedThrough() const { return showing->elapsed + timeSlack >= showing->length; }

    // Takes the ad off the screen at once but only queues its callback. The callbacks are moved
    // out before reset() destroys their holder.
    void close(bool watched) {
        bool isRewarded = showing->kind == AdKind::rewarded;
        deliveries.push_back(
            Delivery{isRewarded, isRewarded && watched, std::move(showing->onComplete), std::move(showing->onClosed)});
        showing.reset();
    }

    // In skip mode the ad closes at the first update after it opens, whatever `dt` is. In
    // interactive mode time only adds up here, and the ad stays until closePressed().
    void advance(double dt) {
        if (!showing) return;
        showing->elapsed += dt;
        if (config.mode == AdMode::skip) close(false);
        else if (config.mode == AdMode::watch && hasPlayedThrough()) close(true);
    }

    void deliver() {
        // Only what was due before delivery began: a callback that asks for another ad hears
        // back at the next update, never from inside its own handling.
        std::vector<Delivery> due;
        // The swap also protects the loop: a callback may cause a new refusal, and pushing that
        // onto the list being walked could reallocate it.
        due.swap(deliveries);
        for (Delivery& delivery : due) {
            if (delivery.isRewarded) {
                // The observer learns the result before the game's callback acts on it. The
                // closing of an interstitial is not reported.
                if (observer) observer(AdEvent{AdEvent::Type::rewardedResult, "", "", delivery.watched});
                if (delivery.onComplete) delivery.onComplete(delivery.watched);
            } else if (delivery.onClosed) {
                delivery.onClosed();
            }
        }
    }
};

AdMediation::AdMediation(const AdMediationConfig& config) : impl(std::make_unique<Impl>()) {
    assert(config.interstitialSeconds >= 0 && config.rewardedSeconds >= 0 && "an ad cannot play for negative time");
    impl->config = config;
    // With no data folder the consent starts as unknown and lives in memory only.
    if (!config.dataFolder.empty()) {
        ad_consent::Loaded loaded = ad_consent::load(config.dataFolder);
        impl->consent = loaded.consent;
        impl->lastError = loaded.problem;
    }
}

AdMediation::~AdMediation() = default;

AdMode AdMediation::mode() const { return impl->config.mode; }

void AdMediation::setObserver(AdObserver observer) { impl->observer = std::move(observer); }

AdConsent AdMediation::consent() const { return impl->consent; }

bool AdMediation::setConsent(AdConsent consent) {
    // The answer takes effect in memory before the save and stays even if that fails; false means
    // it was not stored for the next run.
    impl->consent = consent;
    if (impl->config.dataFolder.empty()) return true;
    std::string problem = ad_consent::save(impl->config.dataFolder, consent);
    if (problem.empty()) return true;
    impl->lastError = problem;
    return false;
}

void AdMediation::initialise() { impl->initialised = true; }

void AdMediation::showBanner(BannerPosition position, const std::string& network) {
    impl->report("banner", network);
    impl->checkName(network);
    std::string filled = impl->fill(AdKind::banner, network);
    if (filled.empty()) return;  // a banner that does not fill leaves the last one up, as networks do
    impl->banner = AdBanner{position, filled, bannerArea(position)};
}

void AdMediation::hideBanner(const std::string& network) {
    // `network` serves the report alone; whichever banner is up goes away.
    impl->report("hide_banner", network);
    impl->banner.reset();
}

bool AdMediation::isBannerShowing() const { return impl->banner.has_value(); }

bool AdMediation::isInterstitialAvailable(const std::string& network) const {
    // Tells whether a request would fill, without regard to an ad already on screen, which would
    // still make showInterstitial() refuse.
    return !impl->fill(AdKind::interstitial, network).empty();
}

void AdMediation::showInterstitial(const std::string& network, ClosedCallback onClosed) {
    impl->report("interstitial", network);
    impl->showFullscreen(AdKind::interstitial, network, nullptr, std::move(onClosed));
}

bool AdMediation::isRewardedVideoAvailable(const std::string& network) const {
    return !impl->fill(AdKind::rewarded, network).empty();
}

void AdMediation::showRewardedVideo(RewardedCallback onComplete, const std::string& network) {
    impl->report("rewarded", network);
    impl->showFullscreen(AdKind::rewarded, network, std::move(onComplete), nullptr);
}

void AdMediation::update(double dt) {
    assert(dt >= 0 && "frame time cannot run backwards");
    // Advancing first lets an ad that ends in this frame run its callback in the same update.
    impl->advance(dt);
    impl->deliver();
}

std::optional<AdOverlay> AdMediation::overlay() const {
    if (!impl->showing) return std::nullopt;
    const Impl::Showing& showing = *impl->showing;
    // Clamped, so an ad of 5 s that has run 5.01 s shows 0 left and not a negative time.
    double left = impl->hasPlayedThrough() ? 0.0 : showing.length - showing.elapsed;
    return AdOverlay{showing.kind, showing.network, left, closeButtonArea()};
}

std::optional<AdBanner> AdMediation::banner() const { return impl->banner; }

void AdMediation::closePressed() {
    // Closing early gives up the reward: a rewarded ad counts as watched only if its full length
    // has run. The callback follows at the next update.
    if (impl->showing) impl->close(impl->hasPlayedThrough());
}

bool AdMediation::pointerPressed(float x, float y) {
    // True means the press is used up and should not reach the game. The ad is tested before the
    // banner because a top banner, from y 1752 up, overlaps the close button, from 1760 up.
    if (impl->showing) {
        if (closeButtonArea().contains(x, y)) closePressed();
        return true;  // the ad covers the whole screen
    }
    return impl->banner && impl->banner->area.contains(x, y);
}

const std::string& AdMediation::lastError() const { return impl->lastError; }

}  // namespace engine
