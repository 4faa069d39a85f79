#include "game/LoadingHandler.h"

#include "ads/AdsHandler.h"
#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }
}  // namespace

void LoadingHandler::start() {
    g = GameManager::i;
    if (g->scorePanel) g->scorePanel->setActive(false);
    if (GameManager::i->isFirstTime) LoadingActive();
}

void LoadingHandler::OnNextButtonClicked() { LoadingActive(); }

void LoadingHandler::LoadingActive() {
    if (AdsPanel) AdsPanel->setActive(false);
    if (LoadingScreen) LoadingScreen->setActive(true);

    if (Entity* k = knife.entity()) {
        // Five quick turns about the vertical axis while it rises...
        tweenLocalRotation(*k, {0.0f, 360.0f, 0.0f}, 0.1f, RotateMode::Beyond360).loops(5, LoopType::Restart);
        // ...then it tips over, comes down through the cup and fades.
        tweenAnchoredPosition(*k, {-19.0f, 203.0f}, 0.5f).onComplete([this] {
            Entity* k = knife.entity();
            if (!k) return;
            tweenLocalRotation(*k, {0.0f, 0.0f, -22.0f}, 0.1f).onComplete([this] {
                Entity* k = knife.entity();
                if (!k) return;
                tweenAnchoredPosition(*k, {-19.0f, -300.0f}, 0.5f).onComplete([this] {
                    if (Entity* k = knife.entity()) tweenImageAlpha(*k, 0.0f, 0.5f);
                });
                invoke("CupAnimation", 0.25f);
            });
        });
    }

    if (Entity* bar = Fill.entity()) {
        tweenFill(*bar, 0.7f, 3.0f).ease(Ease::Linear).onComplete([this] {
            decideInterstitial();
            Entity* bar = Fill.entity();
            if (!bar) return;
            tweenFill(*bar, 1.0f, 1.0f).ease(Ease::Linear).delay(1.5f).onComplete([this] {
                GameManager::i->isFirstTime = false;
                if (g && g->scorePanel) g->scorePanel->setActive(true);
                LoadScene();
            });
        });
    }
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
         operation("LoadingActive", &LoadingHandler::LoadingActive), operation("CupAnimation", &LoadingHandler::CupAnimation),
         operation("LoadScene", &LoadingHandler::LoadScene)});
    return type;
}

}  // namespace morsela
