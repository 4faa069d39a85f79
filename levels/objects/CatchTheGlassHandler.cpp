/*
 * Runs a timing round driven by tween completions. The glass sweeps in an endless chain until the
 * button pauses it and drops the straw; when the drop ends, isCollided, set from outside during
 * the fall, picks the winning or the losing path. Both paths end in the SceneComplete routine,
 * which saves the next colour set and hands off after a wait.
 */
#include "levels/objects/CatchTheGlassHandler.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "game/Results.h"
#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }

constexpr int kAxisX = 0, kAxisY = 1;
constexpr float kSweepEdge = 2.0f;  // the glass turns at local X -2 and 2
constexpr float kDropSeconds = 0.15f;
constexpr float kGlideSeconds = 0.25f;
}  // namespace

void CatchTheGlassHandler::start() {
    beginLevel(2);
    // The index must be read before ChangeMaterial, which uses it to look up the colour set.
    mymats = progressIndex(keys::CatchTheGlass.name, int(mats.size()));
    isCollided = false;
    GlassAnimation();
    ChangeMaterial();
}

// Part i takes material i of the set in its slot 0. If the set is shorter than the part list, the
// remaining parts keep the material they have.
void CatchTheGlassHandler::ChangeMaterial() {
    if (mats.empty()) return;
    const GlassMaterial& set = mats[mymats];
    for (size_t i = 0; i < GlassParts.size(); ++i) {
        MeshRenderer* renderer = GlassParts[i] ? GlassParts[i]->get<MeshRenderer>() : nullptr;
        if (!renderer || i >= set.mats.size()) continue;
        renderer->setMaterial(0, set.mats[i]);
    }
}

// Centre to the left edge, across to the right edge and back to the centre: 1.6 s at 5 units
// a second, then again.
void CatchTheGlassHandler::GlassAnimation() {
    // Each leg starts from the completion of the one before, and the last calls this method again
    // from X 0. The speed is constant only from that start: 2 units in 0.4 s, then 4 in 0.8 s.
    tweenLocalAxis(*Glass, kAxisX, -kSweepEdge, 0.4f).ease(Ease::Linear).onComplete([this] {
        tweenLocalAxis(*Glass, kAxisX, kSweepEdge, 0.8f).ease(Ease::Linear).onComplete([this] {
            tweenLocalAxis(*Glass, kAxisX, 0.0f, 0.4f).ease(Ease::Linear).onComplete([this] { GlassAnimation(); });
        });
    });
}

void CatchTheGlassHandler::OnButtonClicked() {
    // Hiding the button prevents a second drop while the first is being decided.
    if (Entity* button = mainButton.entity()) button->setActive(false);
    pauseTweens(*Glass, TweenTarget::Transform);
    // The flag is read only once the straw is fully down, so a touch at any moment of the 0.15 s
    // fall counts.
    tweenLocalAxis(*Straw, kAxisY, 0.0f, kDropSeconds).onComplete([this] {
        if (isCollided) ContinueGame();
        else Lose();
    });
}

void CatchTheGlassHandler::ContinueGame() {
    if (splashFx) {
        splashFx->play();
        if (SoundSource* splash = splashFx.entity()->get<SoundSource>()) splash->play();
    }
    // The sweep is merely paused at this point. It has to be removed, or it could compete with the
    // glide for the glass's X.
    killAllTweens(*Glass);
    killAllTweens(*Straw);
    // As a child of the glass, the straw reaches the glass's own axis at local X 0. It closes that
    // gap while the glass carries it to the centre.
    Straw->setParent(Glass.get(), /*keepWorld=*/true);
    tweenLocalAxis(*Straw, kAxisX, 0.0f, kGlideSeconds);
    tweenLocalAxis(*Glass, kAxisX, 0.0f, kGlideSeconds).onComplete([this] { Win(); });
}

void CatchTheGlassHandler::Win() {
    if (Confetti) Confetti->play();
    if (winSfx) winSfx->play();
    GameManager::i->Wins();
    results::line(world(), "result.in_glass", true);
    startRoutine(SceneComplete());
}

void CatchTheGlassHandler::Lose() {
    if (loseSfx) loseSfx->play();
    GameManager::i->Lost();
    results::line(world(), "result.missed", false);
    startRoutine(SceneComplete());
}

void CatchTheGlassHandler::SceneReload() { startRoutine(SceneComplete()); }

Routine CatchTheGlassHandler::SceneComplete() {
    // The index advances and is saved before the wait, so leaving early still changes the colours.
    // With three sets it runs 0, 1, 2, 0. The cast to int makes the limit -1 for an empty list,
    // which yields 0 instead of wrapping round.
    mymats = mymats < int(mats.size()) - 1 ? mymats + 1 : 0;
    store().setInt(keys::CatchTheGlass.name, mymats);
    co_await wait(3.0f);
    handOffAfter(2);
}

const std::vector<FieldInfo>& CatchTheGlassHandler::GlassMaterial::Fields() {
    static const std::vector<FieldInfo> fields{field("mats", &GlassMaterial::mats)};
    return fields;
}

const BehaviourType& CatchTheGlassHandler::Type() {
    using H = CatchTheGlassHandler;
    // isCollided and mymats are left out of the field list because start sets them on every play.
    static const auto type = BehaviourType::make<H>(
        "CatchTheGlassHandler",
        {field("GlassParts", &H::GlassParts), field("Confetti", &H::Confetti), field("Glass", &H::Glass),
         field("Straw", &H::Straw), field("mainButton", &H::mainButton), field("splashFx", &H::splashFx),
         field("winSfx", &H::winSfx), field("loseSfx", &H::loseSfx), field("mats", &H::mats)},
        {operation("ChangeMaterial", &H::ChangeMaterial), operation("GlassAnimation", &H::GlassAnimation),
         operation("OnButtonClicked", &H::OnButtonClicked), operation("ContinueGame", &H::ContinueGame),
         operation("Win", &H::Win), operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
