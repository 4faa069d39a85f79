#include "levels/morsela/MorselaSceneHandlerNew.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "levels/morsela/MaxValue.h"
#include "levels/morsela/MorselaRound.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }
}  // namespace

void MorselaSceneHandlerNew::start() {
    beginLevel(1);
    isPressed = false;
    mainCounter = progressIndex("morselaNew", int(mainObjects.size()));
    const MaterialRef& look = mainCounter % 2 == 1 ? Wall1 : Wall;
    if (MeshRenderer* wall = Plane ? Plane->get<MeshRenderer>() : nullptr; wall && look) {
        if (wall->materials.empty()) wall->materials.resize(1);
        wall->materials[0] = look;
    }

    parent = mainObjects[mainCounter];
    parent->setActive(true);
    Knife = Ref<Entity>::to(*parent->child(2));
    knife = Ref<DeformableMesh>(Knife.entityId());

    rand = round::drawCandidate(world());
    temp = Ref<Entity>::to(*parent->child(round::candidateIndex(rand)));
    temp->setActive(true);
    blend = Ref<DeformableMesh>(temp->child(0)->id());
    blendValue = 100.0f / knifeMax();
}

float MorselaSceneHandlerNew::knifeMax() const {
    const MaxValue* m = Knife ? Knife->behaviour<MaxValue>() : nullptr;
    return m ? m->blendMaxValue : 100.0f;
}

void MorselaSceneHandlerNew::fixedUpdate() {
    if (!isPressed || !blend || !knife) return;
    if (blend->blendWeight >= 100.0f) {
        // The step after the one that reached 100 finishes the cut.
        blend->blendWeight = 100.0f;
        knife->blendWeight = knifeMax();
        isPressed = false;
        Button->setActive(false);
        if (cutSfx) cutSfx->stop();
        Check();
        return;
    }
    blend->blendWeight += multiplier;
    if (knife->blendWeight < knifeMax()) knife->blendWeight += blendValue * multiplier;
}

void MorselaSceneHandlerNew::pick(const std::string& answer, Ref<Entity>& picked, Ref<Entity>& other) {
    selected = answer;
    round::pickAnswer(*picked, other.get(), Button.get());
    tempButton = picked;
    tick = Ref<Entity>::to(*picked->child(0));
    cross = Ref<Entity>::to(*picked->child(1));
}

void MorselaSceneHandlerNew::OnCakeButtonClicked() { pick("Cake", CakeButton, FakeButton); }
void MorselaSceneHandlerNew::OnFakeButtonClicked() { pick("Fake", FakeButton, CakeButton); }

void MorselaSceneHandlerNew::OnPress() {
    isPressed = true;
    if (cutSfx) cutSfx->play();
}

void MorselaSceneHandlerNew::OnRelease() {
    isPressed = false;
    if (cutSfx) cutSfx->pause();
}

void MorselaSceneHandlerNew::Check() {
    if (temp->tag == selected) {
        Win();
        GameManager::i->Wins();
    } else {
        Lose();
        GameManager::i->Lost();
    }
}

void MorselaSceneHandlerNew::Win() {
    round::fillMark(*this, *tick);
    world().destroy(cross.entityId());
    if (confettiFx) {
        confettiFx->play();
        if (SoundSource* pop = confettiFx.entity()->get<SoundSource>()) pop->play();
    }
}

void MorselaSceneHandlerNew::Lose() {
    round::fillMark(*this, *cross);
    world().destroy(tick.entityId());
    if (loseFx) loseFx->play();
}

void MorselaSceneHandlerNew::SceneReload() {
    mainCounter = mainCounter + 1 < int(mainObjects.size()) ? mainCounter + 1 : 0;
    store().setInt("morselaNew", mainCounter);
    GameManager::i->LevelInc();
    store().setInt("New", 1);
    world().requestScene("1");
}

const BehaviourType& MorselaSceneHandlerNew::Type() {
    using H = MorselaSceneHandlerNew;
    static const auto type = BehaviourType::make<H>(
        "MorselaSceneHandlerNew",
        {field("Plane", &H::Plane), field("Wall", &H::Wall), field("Wall1", &H::Wall1), field("cutSfx", &H::cutSfx),
         field("confettiFx", &H::confettiFx), field("loseFx", &H::loseFx), field("Button", &H::Button),
         field("CakeButton", &H::CakeButton), field("FakeButton", &H::FakeButton),
         field("mainObjects", &H::mainObjects), field("multiplier", &H::multiplier)},
        {operation("OnCakeButtonClicked", &H::OnCakeButtonClicked), operation("OnFakeButtonClicked", &H::OnFakeButtonClicked),
         operation("OnPress", &H::OnPress), operation("OnRelease", &H::OnRelease), operation("Check", &H::Check),
         operation("Win", &H::Win), operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
