#include "levels/morsela/MorselaSceneHandler.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "levels/morsela/MorselaRound.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }
constexpr float kHeldOpening = 80.0f;  // as far as holding the button opens the object
}  // namespace

void MorselaSceneHandler::start() {
    beginLevel(1);
    rotate = false;
    blendCounter = 0.0f;
    isPressed = false;
    mainCounter = progressIndex("morsela", int(mainObjects.size()));
    parent = mainObjects[mainCounter];
    parent->setActive(true);

    rand = round::drawCandidate(world());
    temp = Ref<Entity>::to(*parent->child(round::candidateIndex(rand)));
    temp->setActive(true);
    blend = Ref<Entity>::to(*temp->child(0));
}

void MorselaSceneHandler::update() {
    if (DeformableMesh* mesh = blend ? blend->get<DeformableMesh>() : nullptr) mesh->blendWeight = blendCounter;
    if (isPressed && blendCounter < kHeldOpening) blendCounter += 2.0f;
    if (rotate) {
        if (blendCounter < 100.0f) blendCounter += 1.0f;
        if (blendCounter == 100.0f) {
            blendCounter = 101.0f;  // past the verdict, so it never comes twice
            rotate = false;
            Check();
        }
    }
}

void MorselaSceneHandler::pick(const std::string& answer, Ref<Entity>& picked, Ref<Entity>& other) {
    selected = answer;
    round::pickAnswer(*picked, other.get(), Button.get());
    tempButton = picked;
    tick = Ref<Entity>::to(*picked->child(0));
    cross = Ref<Entity>::to(*picked->child(1));
}

void MorselaSceneHandler::OnCakeButtonClicked() { pick("Cake", CakeButton, FakeButton); }
void MorselaSceneHandler::OnFakeButtonClicked() { pick("Fake", FakeButton, CakeButton); }

void MorselaSceneHandler::OnPress() {
    isPressed = true;
    if (cutSfx) cutSfx->play();
}

void MorselaSceneHandler::OnRelease() {
    isPressed = false;
    if (cutSfx) cutSfx->pause();
}

void MorselaSceneHandler::StartBlend() { rotate = true; }

void MorselaSceneHandler::Check() {
    if (temp->tag == selected) {
        Win();
        GameManager::i->Wins();
    } else {
        Lose();
        GameManager::i->Lost();
    }
}

void MorselaSceneHandler::Win() {
    round::fillMark(*this, *tick);
    world().destroy(cross.entityId());
    if (confettiFx) {
        confettiFx->play();
        if (SoundSource* pop = confettiFx.entity()->get<SoundSource>()) pop->play();
    }
}

void MorselaSceneHandler::Lose() {
    round::fillMark(*this, *cross);
    world().destroy(tick.entityId());
    if (loseFx) loseFx->play();
}

void MorselaSceneHandler::SceneReload() {
    mainCounter = mainCounter + 1 < int(mainObjects.size()) ? mainCounter + 1 : 0;
    store().setInt("morsela", mainCounter);
    GameManager::i->LevelInc();
    store().setInt("New", 0);
    world().requestScene("2");
}

const BehaviourType& MorselaSceneHandler::Type() {
    using H = MorselaSceneHandler;
    static const auto type = BehaviourType::make<H>(
        "MorselaSceneHandler",
        {field("cutSfx", &H::cutSfx), field("confettiFx", &H::confettiFx), field("loseFx", &H::loseFx),
         field("Button", &H::Button), field("CakeButton", &H::CakeButton), field("FakeButton", &H::FakeButton),
         field("mainObjects", &H::mainObjects)},
        {operation("OnCakeButtonClicked", &H::OnCakeButtonClicked), operation("OnFakeButtonClicked", &H::OnFakeButtonClicked),
         operation("OnPress", &H::OnPress), operation("OnRelease", &H::OnRelease), operation("StartBlend", &H::StartBlend),
         operation("Check", &H::Check), operation("Win", &H::Win), operation("Lose", &H::Lose),
         operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
