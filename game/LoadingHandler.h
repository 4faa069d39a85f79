// LoadingHandler: the loading screen of scene "0". The first visit of a run plays the loading
// sequence by itself; a visit brought by the level hand-off shows the ads panel and waits for
// its next button. The sequence (a knife that spins and cuts, a cup that fades and opens, a
// bar that fills) may ask for an interstitial at 3 s and loads the next level at 5.5 s.
// The ads panel opens with a sound, and the bar ticks as it fills.
#pragma once

#include "game/GameManager.h"

namespace morsela {

class LoadingHandler : public engine::Behaviour {
public:
    engine::Ref<GameManager> g;
    engine::Ref<engine::UIImage> Fill;
    engine::Ref<engine::UIImage> Cup;
    engine::Ref<engine::Entity> left;
    engine::Ref<engine::Entity> right;
    engine::Ref<engine::UIImage> knife;
    engine::Ref<engine::Entity> LoadingScreen;
    engine::Ref<engine::Entity> AdsPanel;

    void start() override;
    // The bar's sound: a tick for each tenth it fills, a little higher each time (the
    // flourish of the full bar comes with its last tween).
    void update() override;

    void OnNextButtonClicked();
    void LoadingActive();
    void CupAnimation();
    void LoadScene();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    // The loading sequence: the knife, the cup and the bar, and at its end the next level.
    engine::Routine Sequence();
    void decideInterstitial();
    int tenthsHeard_ = -1;  // of the bar's fill, while the sequence runs; -1 before it starts
};

}  // namespace morsela
