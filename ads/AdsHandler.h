// AdsHandler: the game's one way to the ad mediation package. It grants consent on a fresh
// install, initialises the package, shows the banner, and offers one operation per kind of
// advertisement for scene buttons and the loading screen.
//
//   AdsHandler::Instance().ShowIntestitialVideoNetwork();
//
// It arrives with scene "0" and survives every later load. A copy brought by a later visit
// of scene "0" removes itself before it does anything, so the package is initialised once and
// the pacing clock runs at one second a second.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class AdsHandler : public engine::Behaviour {
public:
    bool isBannerOnTop = false;
    bool isBannerShow = true;
    // Seconds since the last paced interstitial; counted by the facade every frame.
    static float timeStore;

    // The facade. Before one has arrived with scene "0" this is a bare one that shows no banner.
    static AdsHandler& Instance();

    void onCreate() override;
    void update() override;

    void ShowBanner();
    void RemoveBanner();
    void ShowIntestitial();
    void ShowIntestitialAterTime(float time);
    void ShowShuffleVideoNetworkAdmob();
    void ShowIntestitialADmob();
    void ShowIntestitialVideoNetwork();
    void ShowChartboost();
    void ShowRewardedVideoAdmob();
    void ShowRewardedVideo();
    void CloseMethod(bool result);

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    static engine::Ref<AdsHandler> instance;
    bool discarded_ = false;
};

// Takes the banner away while its entity is showing, and gives it back when it hides.
class RemoevBannerOnAwake : public engine::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
