/*
 * Opens the revealed object by a per-frame count and gives the verdict once that count reaches
 * 100. Holding the button raises the count part of the way; rotate, set by KnifeScript or
 * StartBlend, carries it on to Check. An answer must be picked first, because round::pick sets the
 * selection that Check compares and the marks that Win and Lose fill.
 */
#include "levels/morsela/MorselaSceneHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/morsela/MorselaRound.h"

namespace morsela {

using namespace engine;

namespace {
constexpr float kHeldOpening = 80.0f;  // as far as holding the button opens the object
}  // namespace

void MorselaSceneHandler::start() {
    beginLevel(kFirstLevel);
    rotate = false;
    blendCounter = 0.0f;
    isPressed = false;
    mainCounter = progressIndex(keys::Morsela.name, int(mainObjects.size()));
    parent = mainObjects[mainCounter];
    parent->setActive(true);

    temp = round::showCandidate(world(), *parent, rand);
    blend = Ref<Entity>::to(*temp->child(0));
}

void MorselaSceneHandler::update() {
    // The mesh gets the count before it is raised below, so each step shows one frame later.
    if (DeformableMesh* mesh = blend ? blend->get<DeformableMesh>() : nullptr) mesh->blendWeight = blendCounter;
    // From 0, steps of 2 reach 80 in 40 held frames; while rotate is also set, a frame below 80
    // adds 3 in all.
    if (isPressed && blendCounter < kHeldOpening) blendCounter += 2.0f;
    if (rotate) {
        if (blendCounter < 100.0f) blendCounter += 1.0f;
        // From 80, twenty steps of 1 land exactly on 100, so an equality test is enough; a
        // fractional step could jump over it.
        if (blendCounter == 100.0f) {
            blendCounter = 101.0f;  // past the verdict, so it never comes twice
            rotate = false;
            Check();
        }
    }
}

void MorselaSceneHandler::OnCakeButtonClicked() { round::pick(*this, "Cake", CakeButton, FakeButton); }
void MorselaSceneHandler::OnFakeButtonClicked() { round::pick(*this, "Fake", FakeButton, CakeButton); }
void MorselaSceneHandler::OnPress() { round::press(*this); }
void MorselaSceneHandler::OnRelease() { round::release(*this); }
void MorselaSceneHandler::StartBlend() { rotate = true; }
void MorselaSceneHandler::Check() { round::Check(*this); }
void MorselaSceneHandler::Win() { round::Win(*this); }
void MorselaSceneHandler::Lose() { round::Lose(*this); }

void MorselaSceneHandler::SceneReload() {
    round::reload(world(), int(mainObjects.size()), keys::Morsela.name, MorselaVariant::Knife);
}

const BehaviourType& MorselaSceneHandler::Type() {
    using H = MorselaSceneHandler;
    static const auto type = BehaviourType::make<H>(
        "MorselaSceneHandler",
        {field("cutSfx", &H::cutSfx), field("confettiFx", &H::confettiFx), field("loseFx", &H::loseFx),
         field("Button", &H::Button), field("CakeButton", &H::CakeButton), field("FakeButton", &H::FakeButton),
         field("mainObjects", &H::mainObjects)},
        {operation("OnCakeButtonClicked", &H::OnCakeButtonClicked),
         operation("OnFakeButtonClicked", &H::OnFakeButtonClicked), operation("OnPress", &H::OnPress),
         operation("OnRelease", &H::OnRelease), operation("StartBlend", &H::StartBlend), operation("Check", &H::Check),
         operation("Win", &H::Win), operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
