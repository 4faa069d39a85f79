#pragma once
// Ad mediation, simulated: no network is ever contacted. It fronts three networks, "AdMob",
// "Chartboost" and "VideoNetwork", and behaves like a mediation package seen from the game:
// consent, initialise, a banner, interstitials and rewarded videos.
//
//   engine::AdMediationConfig config;
//   config.mode = engine::AdMode::watch;                    // headless: --ads watch|skip|nofill
//   config.dataFolder = data.path;                          // consent is kept in a file here
//   engine::AdMediation ads(config);
//   ads.setObserver([&](const engine::AdEvent& event) { ...trace it... });
//   if (ads.consent() == engine::AdConsent::unknown) ...ask the player, then ads.setConsent(...);
//   ads.initialise();
//   ads.showBanner(engine::BannerPosition::bottom);
//   ads.showRewardedVideo([](bool watched) { if (watched) giveReward(); });
//   ...once a frame, from the loop:
//   ads.update(frameSeconds);                               // callbacks run here, and only here
//
// Callbacks (rewarded completion, interstitial closed) run exactly once each, inside update(),
// on the thread that calls it: never inside the show call or closePressed(). A callback asked
// for while update() is delivering waits for the next update(). A request that cannot be
// served (not initialised, no fill, an ad already on screen) still gets its callback, with
// false, at the next update().
//
// Before initialise() nothing fills. A request for a network that does not serve that kind of
// ad (Chartboost and VideoNetwork have no banners) does not fill either.
//
// Modes:
//   watch        every ad fills; a fullscreen ad plays for its length of game time, then closes
//                by itself (rewarded: true)
//   skip         every ad fills; a fullscreen ad closes at the next update (rewarded: false)
//   nofill       no ad is ever available (rewarded: false at the next update; no banner)
//   interactive  every ad fills; a fullscreen ad stays until the player closes it. Closing a
//                rewarded video before its countdown ends gives false, after it gives true.
// In every mode overlay() and banner() say what a window would show, so a renderer can draw it
// and a screenshot shows it; closePressed() works in every mode.
//
// Consent is the player's answer on personalised ads. It is kept in <dataFolder>/ad-consent
// (one word), so it survives a restart; the simulated ads look the same either way.
//
// Screen geometry is in reference units of the 1080×1920 portrait screen, origin bottom-left,
// y up: the units the input scripts use.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class AdMode { watch, skip, nofill, interactive };
enum class AdConsent { unknown, granted, denied };
enum class BannerPosition { top, bottom };
enum class AdKind { banner, interstitial, rewarded };

// "watch", "skip", "nofill" (the --ads values) and "interactive"; false for anything else.
bool parseAdMode(const std::string& text, AdMode& mode);
const char* adConsentName(AdConsent consent);  // "unknown", "granted", "denied"

struct AdMediationConfig {
    AdMode mode = AdMode::watch;
    std::string dataFolder;            // "" keeps consent in memory only
    double interstitialSeconds = 3.0;  // game time an interstitial plays
    double rewardedSeconds = 5.0;      // game time a rewarded video plays
};

struct AdRect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

// A fullscreen ad on screen.
struct AdOverlay {
    AdKind kind = AdKind::interstitial;
    std::string network;     // the network that filled it
    double secondsLeft = 0;  // until it has played through; 0 from then on
    AdRect closeButton;
};

struct AdBanner {
    BannerPosition position = BannerPosition::bottom;
    std::string network;
    AdRect area;
};

// What the observer hears: every request, as asked, and every rewarded outcome as delivered.
struct AdEvent {
    enum class Type { request, rewardedResult };
    Type type = Type::request;
    std::string op;        // request: "banner", "hide_banner", "interstitial" or "rewarded"
    std::string network;   // request: the network named, or "any"
    bool watched = false;  // rewardedResult
};

using AdObserver = std::function<void(const AdEvent& event)>;
using RewardedCallback = std::function<void(bool watched)>;
using ClosedCallback = std::function<void()>;

class AdMediation {
public:
    static constexpr const char* consentFileName = "ad-consent";
    static constexpr const char* anyNetwork = "";

    explicit AdMediation(const AdMediationConfig& config);
    AdMediation(const AdMediation&) = delete;
    AdMediation& operator=(const AdMediation&) = delete;
    ~AdMediation();

    AdMode mode() const;
    void setObserver(AdObserver observer);

    // Read from the consent file when the package is made; unknown if it is absent or unreadable.
    AdConsent consent() const;
    // False if the answer could not be saved (it still holds for this run); lastError() says why.
    bool setConsent(AdConsent consent);

    void initialise();

    // network: "AdMob", "Chartboost", "VideoNetwork", or anyNetwork for the first that serves.
    void showBanner(BannerPosition position, const std::string& network = anyNetwork);
    void hideBanner(const std::string& network = anyNetwork);
    bool isBannerShowing() const;

    bool isInterstitialAvailable(const std::string& network = anyNetwork) const;
    void showInterstitial(const std::string& network = anyNetwork, ClosedCallback onClosed = nullptr);

    bool isRewardedVideoAvailable(const std::string& network = anyNetwork) const;
    void showRewardedVideo(RewardedCallback onComplete, const std::string& network = anyNetwork);

    // Advances the ad on screen by dt seconds of game time and delivers what is due.
    void update(double dt);

    std::optional<AdOverlay> overlay() const;
    std::optional<AdBanner> banner() const;
    bool isShowingFullscreenAd() const { return overlay().has_value(); }

    // The player closed the fullscreen ad (its close button, or the back key).
    void closePressed();
    // A press at a point of the reference screen. True when an ad is under it: the game must not
    // also handle the press. A press on a fullscreen ad's close button closes it.
    bool pointerPressed(float x, float y);

    // The last problem met (consent file, unknown network name); "" if none.
    const std::string& lastError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
