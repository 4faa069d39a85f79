/*
 * Plays one round of cutting a soap bar: start takes the bar from saved progress and draws a
 * colour, a colour pick shows the main button, and pressing that starts a chain of knife tweens
 * that ends in Check. While the knife travels, KnifeCutter answers the trigger contacts with the
 * pieces, whose colliders ColliderOn has switched on beforehand. It reads the handler's
 * activeObject to decide whether a piece spins. Button names, verdict and hand-off go through the
 * shared colour:: helpers, which are given this handler to work on.
 */
#include "levels/colour/SoapCuttingHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"
#include "platform/core/EntityTweens.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 12;
const char* const kProgressKey = keys::SoapCutting.name;
constexpr int kBars = 3;
constexpr float kReloadDelay = 2.0f;  // this level hands off sooner than the other colour rounds

// The knife's travel along its local z, in its parent's units, and the way it leaves.
constexpr float kCutEnd = -2.4f;
constexpr float kCutSeconds = 2.0f;
constexpr float kFollowEnd = -2.6f;
constexpr float kFollowSeconds = 1.0f;
constexpr glm::vec3 kLeavePosition{20.0f, 0.0f, 0.0f};
constexpr float kLeaveSeconds = 1.0f;
constexpr float kCheckDelay = 2.0f;

// A freed piece: pushed up, spun on the second bar, faded and gone.
constexpr glm::vec3 kLift{0.0f, 20.0f, 0.0f};      // newtons, over one physics step
constexpr glm::vec3 kSoap2Spin{3.0f, 0.0f, 0.0f};  // rad/s about world x
constexpr float kFadeDelay = 3.0f;
constexpr float kFadeSeconds = 1.0f;
constexpr float kPieceLife = 4.5f;

// The Ref is taken by value because the coroutine outlives the call that starts it. It is tested
// after the wait, not before, as the piece may have gone in the meantime.
Routine destroyAfter(Ref<Entity> piece, float seconds) {
    co_await wait(seconds);
    if (piece) piece->world().destroy(piece->id());
}

}  // namespace

const std::vector<FieldInfo>& SoapCuttingHandler::MaterialsClass1::Fields() {
    static const std::vector<FieldInfo> fields{field("mat1", &MaterialsClass1::mat1),
                                               field("colorName", &MaterialsClass1::colorName)};
    return fields;
}

void SoapCuttingHandler::start() {
    beginLevel(kScene);
    // The count is capped by the list, so a scene with two bars cycles over two. With an empty
    // list the test on the next line leaves activeObject null instead of indexing.
    mainCounter = progressIndex(kProgressKey, std::min(kBars, int(mainObjects.size())));
    activeObject = mainCounter < int(mainObjects.size()) ? mainObjects[size_t(mainCounter)] : Ref<Entity>();
    // Drawn over `correct` but also used to index mat1, so the two lists must keep the same length
    // and order. This has to precede SwapMaterial, which reads both mainMat and activeObject.
    mainMat = world().random().range(0, int(correct.size()));
    if (activeObject) activeObject->setActive(true);
    SwapMaterial();
    SwapButtonNames();
}

// The hidden colour goes into the inner mesh: slot 0 on "Soap1", slot 1 on the other two.
void SoapCuttingHandler::SwapMaterial() {
    if (!activeObject || mainMat >= int(mat1.size())) return;
    const MaterialRef& colour = mat1[size_t(mainMat)].mat1;
    Entity* inner = activeObject->child(1);
    MeshRenderer* look = inner ? inner->get<MeshRenderer>() : nullptr;
    const std::string& bar = activeObject->name;
    // The slot hangs on the entity's name: a bar with another name gets -1 and keeps its
    // materials, though correctName is still set below.
    const int slot = bar == "Soap1" ? 0 : (bar == "Soap2" || bar == "Soap3") ? 1 : -1;
    if (look && slot >= 0) {
        tempArr = look->materials;
        // With one material and slot 1 the list grows to two, so slot 0 keeps its material and the
        // colour lands in slot 1.
        if (int(tempArr.size()) <= slot) tempArr.resize(size_t(slot) + 1);
        tempArr[size_t(slot)] = colour;
        look->materials = tempArr;
    }
    correctName = mat1[size_t(mainMat)].colorName;
}

void SoapCuttingHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void SoapCuttingHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

void SoapCuttingHandler::OnColorButtonClicked(const std::string& name) {
    colour::showRevealControl(mainButton.get());
    colour::recordPick(*this, name);
}

// The cut: 2 s through the bar with the sound, 1 s more of travel, 1 s to leave, and the
// verdict 2 s after that.
void SoapCuttingHandler::OnMainButtonClicked() {
    if (mainButton) mainButton->setActive(false);
    // The colliders must be on before the knife moves, or it would pass through the pieces without
    // a trigger contact.
    ColliderOn();
    if (sandSfx) sandSfx->play();
    if (!Knife) return;
    // Each stage starts in the completion of the one before, so the times add up: 2 + 1 + 1
    // seconds of travel and 2 of waiting put the verdict 6 seconds after the press.
    tweenLocalAxis(*Knife, 2, kCutEnd, kCutSeconds).ease(Ease::Linear).onComplete([this] {
        if (sandSfx) sandSfx->stop();
        tweenLocalAxis(*Knife, 2, kFollowEnd, kFollowSeconds).ease(Ease::Linear).onComplete([this] {
            tweenLocalPosition(*Knife, kLeavePosition, kLeaveSeconds).onComplete([this] { invoke("Check", kCheckDelay); });
        });
    });
}

// Child 0 of the bar holds the pieces, while child 1 is the inner mesh that SwapMaterial colours.
// Pieces without a collider are passed over.
void SoapCuttingHandler::ColliderOn() {
    Entity* pieces = activeObject ? activeObject->child(0) : nullptr;
    if (!pieces) return;
    for (size_t i = 0; i < pieces->childCount(); ++i)
        if (Collider* c = pieces->child(i)->get<Collider>()) c->enabled = true;
}

void SoapCuttingHandler::Check() { colour::Check(*this, kReloadDelay); }
void SoapCuttingHandler::Win() { colour::Win(*this); }
void SoapCuttingHandler::Lose() { colour::Lose(*this, loseFx); }

void SoapCuttingHandler::SceneReload() {
    // The count must be the one start passes to progressIndex, so that progress is advanced over
    // the same range it is read with.
    colour::advanceAndHandOffAfter(mainCounter, kProgressKey, std::min(kBars, int(mainObjects.size())), kScene);
}

const BehaviourType& SoapCuttingHandler::Type() {
    using H = SoapCuttingHandler;
    static const auto type = BehaviourType::make<H>(
        "SoapCuttingHandler",
        colour::roundFields<H>({field("mat1", &H::mat1), field("mainMat", &H::mainMat), field("mainObjects", &H::mainObjects),
                                field("mainButton", &H::mainButton), field("activeObject", &H::activeObject),
                                field("loseFx", &H::loseFx), field("Knife", &H::Knife), field("sandSfx", &H::sandSfx)}),
        colour::roundOperations<H>({operation("SwapMaterial", &H::SwapMaterial),
                                    operation("OnMainButtonClicked", &H::OnMainButtonClicked),
                                    operation("ColliderOn", &H::ColliderOn)}));
    return type;
}

// ---- KnifeCutter -----------------------------------------------------------------------------

void KnifeCutter::start() {
    if (SoapCuttingHandler* found = world().findBehaviour<SoapCuttingHandler>()) h = Ref<SoapCuttingHandler>::to(*found);
}

void KnifeCutter::onTriggerEnter(Entity& other) {
    // The retagging below closes this gate behind a piece, so a second contact with the knife
    // neither pushes it again nor starts a second fade and timer.
    if (other.tag != "Idle" && other.tag != "Change") return;
    other.tag = "Changed";
    other.layer = kChangedLayer;
    if (RigidBody* body = other.get<RigidBody>()) {
        // A kinematic body does not respond to forces, so it is released before the push.
        body->isKinematic = false;
        body->addForce(kLift, ForceMode::Force);
        if (h && h->activeObject && h->activeObject->name == "Soap2") body->setAngularVelocity(kSoap2Spin);
    }
    // The fade runs from 3 to 4 seconds after the contact and the piece is destroyed at 4.5, so it
    // is already invisible when it goes.
    tweenAlpha(other, 0.0f, kFadeSeconds).delay(kFadeDelay);
    startRoutine(destroyAfter(Ref<Entity>(other.id()), kPieceLife));
}

const BehaviourType& KnifeCutter::Type() {
    static const auto type = BehaviourType::make<KnifeCutter>("KnifeCutter", {}, {});
    return type;
}

}  // namespace morsela
