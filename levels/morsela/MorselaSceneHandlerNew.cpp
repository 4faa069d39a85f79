/*
 * Plays the press-and-hold round by raising two blend weights together, the revealed object's and
 * the knife's. start() picks the object root and candidate and works out the knife's pace;
 * fixedUpdate() then advances both while isPressed is set, and a let-go leaves them where they
 * are. When the object is fully open, Check compares its tag with the picked answer, so a pick
 * must come before the cut.
 */
#include "levels/morsela/MorselaSceneHandlerNew.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/morsela/MaxValue.h"
#include "levels/morsela/MorselaRound.h"

namespace morsela {

using namespace engine;

void MorselaSceneHandlerNew::start() {
    beginLevel(kFirstLevel);
    isPressed = false;
    mainCounter = progressIndex(keys::MorselaNew.name, int(mainObjects.size()));
    // Odd object indexes get Wall1 and even ones Wall; an empty material leaves the wall as it is.
    const MaterialRef& look = mainCounter % 2 == 1 ? Wall1 : Wall;
    if (MeshRenderer* wall = Plane ? Plane->get<MeshRenderer>() : nullptr; wall && look) wall->setMaterial(0, look);

    parent = mainObjects[mainCounter];
    parent->setActive(true);
    Knife = Ref<Entity>::to(*parent->child(2));
    // The same entity as Knife, referred to by its mesh, whose weight the cut raises.
    knife = Ref<DeformableMesh>(Knife.entityId());

    temp = round::showCandidate(world(), *parent, rand);
    blend = Ref<DeformableMesh>(temp->child(0)->id());
    const MaxValue* m = Knife->behaviour<MaxValue>();
    knifeMax = m ? m->blendMaxValue : 100.0f;
    // The knife's pace relative to the object's, so a lower maximum also closes faster. With a
    // maximum of 50 the pace is 2: starting from 0 at multiplier 1, the knife is closed after 25
    // steps, with the object at 25. Without a MaxValue both move at the same pace.
    blendValue = 100.0f / knifeMax;
}

void MorselaSceneHandlerNew::fixedUpdate() {
    if (!isPressed || !blend || !knife) return;
    if (blend->blendWeight >= 100.0f) {
        // The step after the one that reached 100 finishes the cut.
        blend->blendWeight = 100.0f;
        // The test below comes before the add, so the last knife step can pass knifeMax; this puts
        // it exactly there.
        knife->blendWeight = knifeMax;
        // Cleared so that the next fixed step returns early instead of giving the verdict again.
        isPressed = false;
        Button->setActive(false);
        if (cutSfx) cutSfx->stop();
        Check();
        return;
    }
    blend->blendWeight += multiplier;
    if (knife->blendWeight < knifeMax) knife->blendWeight += blendValue * multiplier;
}

void MorselaSceneHandlerNew::OnCakeButtonClicked() { round::pick(*this, "Cake", CakeButton, FakeButton); }
void MorselaSceneHandlerNew::OnFakeButtonClicked() { round::pick(*this, "Fake", FakeButton, CakeButton); }
void MorselaSceneHandlerNew::OnPress() { round::press(*this); }
void MorselaSceneHandlerNew::OnRelease() { round::release(*this); }
void MorselaSceneHandlerNew::Check() { round::Check(*this); }
void MorselaSceneHandlerNew::Win() { round::Win(*this); }
void MorselaSceneHandlerNew::Lose() { round::Lose(*this); }

void MorselaSceneHandlerNew::SceneReload() {
    round::reload(world(), int(mainObjects.size()), keys::MorselaNew.name, MorselaVariant::Hold);
}

const BehaviourType& MorselaSceneHandlerNew::Type() {
    using H = MorselaSceneHandlerNew;
    // fillMark invokes "SceneReload" by name, so the string registered here has to match the one
    // used there.
    static const auto type = BehaviourType::make<H>(
        "MorselaSceneHandlerNew",
        {field("Plane", &H::Plane), field("Wall", &H::Wall), field("Wall1", &H::Wall1), field("cutSfx", &H::cutSfx),
         field("confettiFx", &H::confettiFx), field("loseFx", &H::loseFx), field("Button", &H::Button),
         field("CakeButton", &H::CakeButton), field("FakeButton", &H::FakeButton), field("mainObjects", &H::mainObjects),
         field("multiplier", &H::multiplier)},
        {operation("OnCakeButtonClicked", &H::OnCakeButtonClicked), operation("OnFakeButtonClicked", &H::OnFakeButtonClicked),
         operation("OnPress", &H::OnPress), operation("OnRelease", &H::OnRelease), operation("Check", &H::Check),
         operation("Win", &H::Win), operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
