#include "game/LoadingHandler.h"

#include "ads/AdsHandler.h"
#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

#include <cmath>

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }
}  // namespace

namespace {
void playSound(const char* name, float volume, float pitch = 1.0f) {
    if (SoundService* sound = World::active().services.sound) sound->play(0, name, volume, pitch, false);
}
}  // namespace

void LoadingHandler::start() {
    g = GameManager::i;
    if (g->scorePanel) g->scorePanel->setActive(false);
    if (GameManager::i->isFirstTime) LoadingActive();
    else if (AdsPanel && AdsPanel->activeInHierarchy()) playSound("panel_open", 0.9f);
}

void LoadingHandler::update() {
    const UIImage* bar = Fill ? Fill.get() : nullptr;
    if (tenthsHeard_ < 0 || !bar) return;
    const int tenths = int(bar->fillAmount * 10.0f + 1e-4f);
    if (tenths <= tenthsHeard_) return;
    tenthsHeard_ = tenths;
    // The full bar has its own sound, in the frame it fills (the level loads in that frame).
    if (tenths < 10) playSound("load_tick", 0.7f, std::pow(2.0f, float(tenths) / 12.0f));  // a semitone a tenth
}

void LoadingHandler::OnNextButtonClicked() { LoadingActive(); }

void LoadingHandler::LoadingActive() {
    if (AdsPanel) AdsPanel->setActive(false);
    if (LoadingScreen) LoadingScreen->setActive(true);
    tenthsHeard_ = Fill ? int(Fill.get()->fillAmount * 10.0f + 1e-4f) : -1;
    startRoutine(Sequence());
}

// The whole sequence on one clock. Every time in it is a whole number of the game's 1/60 s
// frames, so each step lands on the frame the tween it follows ends in.
Routine LoadingHandler::Sequence() {
    // 0 s: the knife spins five quick turns about the vertical axis while it rises; the bar
    // starts to fill.
    bool knifeOn = knife.entity() != nullptr;
    if (Entity* k = knife.entity()) {
        tweenLocalRotation(*k, {0.0f, 360.0f, 0.0f}, 0.1f, RotateMode::Beyond360).loops(5, LoopType::Restart);
        tweenAnchoredPosition(*k, {-19.0f, 203.0f}, 0.5f);
    }
    const bool barOn = Fill.entity() != nullptr;
    if (Entity* bar = Fill.entity()) tweenFill(*bar, 0.7f, 3.0f).ease(Ease::Linear);

    // 0.5 s: it tips over; 0.6 s: it comes down through the cup; 0.85 s: the cup opens;
    // 1.1 s: the knife fades. A knife gone on the way ends its part.
    co_await wait(0.5f);
    knifeOn = knifeOn && knife.entity();
    if (knifeOn) tweenLocalRotation(*knife.entity(), {0.0f, 0.0f, -22.0f}, 0.1f);
    co_await wait(0.1f);
    knifeOn = knifeOn && knife.entity();
    if (knifeOn) tweenAnchoredPosition(*knife.entity(), {-19.0f, -300.0f}, 0.5f);
    co_await wait(0.25f);
    if (knifeOn) CupAnimation();
    co_await wait(0.25f);
    if (Entity* k = knife.entity(); knifeOn && k) tweenImageAlpha(*k, 0.0f, 0.5f);

    // 3 s: the bar at 70 %, and perhaps an interstitial; it fills up from 4.5 s to 5.5 s,
    // and the next level loads. Without a bar the sequence never ends.
    if (!barOn) co_return;
    co_await wait(1.9f);
    decideInterstitial();
    Entity* bar = Fill.entity();
    if (!bar) co_return;
    tweenFill(*bar, 1.0f, 1.0f).ease(Ease::Linear).delay(1.5f).onComplete([] { playSound("load_done", 0.9f); });
    co_await wait(2.5f);
    if (!Fill.entity()) co_return;
    GameManager::i->isFirstTime = false;
    if (g && g->scorePanel) g->scorePanel->setActive(true);
    LoadScene();
}

void LoadingHandler::decideInterstitial() {
    if (GameManager::i->counter % 3 == 0 && store().getInt(keys::Val.name) == 1) {
        if (!GameManager::i->isFirstTime) AdsHandler::Instance().ShowIntestitialVideoNetwork();
        log("working well");
    } else {
        store().setInt(keys::Val.name, 1);
    }
}

void LoadingHandler::CupAnimation() {
    Entity* cup = Cup.entity();
    if (!cup) return;
    tweenImageAlpha(*cup, 0.0f, 0.5f).onComplete([this] {
        if (Entity* l = left.get()) {
            tweenLocalRotation(*l, {0.0f, 0.0f, -30.0f}, 1.0f);
            tweenLocalPosition(*l, {8.0f, 296.0f, 0.0f}, 1.0f);
        }
        if (Entity* r = right.get()) tweenLocalRotation(*r, {0.0f, 0.0f, 30.0f}, 1.0f);
    });
}

void LoadingHandler::LoadScene() {
    log("LoadingComplete");
    // A "Scene" that names no level counts as a fresh install, as GameManager read it.
    const int index = GameManager::i->sceneName + (GameManager::storedLevel(store()) == 0 ? 1 : 0);
    world().requestScene(std::to_string(index));
}

const BehaviourType& LoadingHandler::Type() {
    static const auto type = BehaviourType::make<LoadingHandler>(
        "LoadingHandler",
        {field("Fill", &LoadingHandler::Fill), field("Cup", &LoadingHandler::Cup), field("left", &LoadingHandler::left),
         field("right", &LoadingHandler::right), field("knife", &LoadingHandler::knife),
         field("LoadingScreen", &LoadingHandler::LoadingScreen), field("AdsPanel", &LoadingHandler::AdsPanel)},
        {operation("OnNextButtonClicked", &LoadingHandler::OnNextButtonClicked),
         operation("LoadingActive", &LoadingHandler::LoadingActive),
         operation("CupAnimation", &LoadingHandler::CupAnimation), operation("LoadScene", &LoadingHandler::LoadScene)});
    return type;
}

}  // namespace morsela
