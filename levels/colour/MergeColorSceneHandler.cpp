/*
 * Runs the colour-mixing round as a chain of timed steps, each started by the completion of the
 * one before. A DragScript on a sphere turns pointer events into clamped movement and reports the
 * contact to PlayAnimation(), which shuts dragging off and starts the chain: glide,
 * shrinkSpheres(), growMix(), Check(), SceneComplete(). The handler's counter lets the chain start
 * once, and correctName and userSelected carry the answer and the pick to its end. Check() here is
 * the celebration step; the judging is in SceneComplete().
 */
#include "levels/colour/MergeColorSceneHandler.h"

#include <algorithm>

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/camera/CameraView.h"

namespace morsela {

using namespace engine;

namespace {

constexpr int kScene = 6;
const char* const kProgressKey = keys::ColorMerge.name;

constexpr float kGlideSeconds = 1.0f;   // the spheres slide to the middle
constexpr float kShrinkSeconds = 2.0f;  // and shrink away
constexpr float kGrowSeconds = 2.0f;    // while the mix grows to full size
constexpr float kCheckDelay = 2.0f;     // from full size to the celebration
// Check() wobbles the mix around this scale, so its target there must change along with this
// value.
const glm::vec3 kFullSize{2.0f};

void enableCollider(Entity* e) {
    if (Collider* c = e ? e->get<Collider>() : nullptr) c->enabled = true;
}

void enableAnimation(Entity* e) {
    if (AnimationPlayer* a = e ? e->get<AnimationPlayer>() : nullptr) a->enabled = true;
}

}  // namespace

const std::vector<FieldInfo>& MergeColorSceneHandler::MaterialsClass1::Fields() {
    static const std::vector<FieldInfo> fields{field("mat1", &MaterialsClass1::mat1),
                                               field("colorName", &MaterialsClass1::colorName)};
    return fields;
}
const std::vector<FieldInfo>& MergeColorSceneHandler::MaterialsClass2::Fields() {
    static const std::vector<FieldInfo> fields{field("mat2", &MaterialsClass2::mat2),
                                               field("colorName", &MaterialsClass2::colorName)};
    return fields;
}
const std::vector<FieldInfo>& MergeColorSceneHandler::MaterialsClass3::Fields() {
    static const std::vector<FieldInfo> fields{field("mat3", &MaterialsClass3::mat3),
                                               field("colorName", &MaterialsClass3::colorName)};
    return fields;
}

int MergeColorSceneHandler::variants() const {
    // One index reads all three lists, so the shortest sets the limit: sizes 7, 7 and 5 give 5
    // variants, and one empty list gives 0.
    return std::min({kVariants, int(mat1.size()), int(mat2.size()), int(mat3.size())});
}

void MergeColorSceneHandler::start() {
    beginLevel(kScene);
    // Rearms PlayAnimation(), which acts only when it finds the counter at 0.
    counter = 0;
    mainMat = progressIndex(kProgressKey, variants());
    SetMaterial();
    SwapButtonNames();
}

// The spheres take their variant's colours and names; the right answer is the mix's name.
void MergeColorSceneHandler::SetMaterial() {
    // Tests against variants() and not a single list's size, which makes v valid in all three
    // lists below.
    if (mainMat >= variants()) return;
    const size_t v = size_t(mainMat);
    colour::setFirstMaterial(sphere1.get(), mat1[v].mat1);
    if (sphere1) sphere1->name = mat1[v].colorName;
    colour::setFirstMaterial(sphere2.get(), mat2[v].mat2);
    if (sphere2) sphere2->name = mat2[v].colorName;
    colour::setFirstMaterial(finalSphere.get(), mat3[v].mat3);
    if (finalSphere) finalSphere->name = mat3[v].colorName;
    correctName = finalSphere ? finalSphere->name : mat3[v].colorName;
}

void MergeColorSceneHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void MergeColorSceneHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

// No press button here: the pick wakes the hint and makes the spheres touchable.
void MergeColorSceneHandler::OnColorButtonClicked(const std::string& name) {
    enableAnimation(Merge.get());
    ColliderOn();
    colour::recordPick(*this, name);
}

void MergeColorSceneHandler::ColliderOn() {
    enableCollider(sphere1.get());
    enableCollider(sphere2.get());
    enableAnimation(sphere1.get());
    enableAnimation(sphere2.get());
}

// The merge, from the first contact on. It is entered from a sphere's contact, so it runs as
// this handler's own code: the tweens it starts are the handler's and outlive the spheres'
// DragScripts, which it destroys.
void MergeColorSceneHandler::PlayAnimation() {
    // Either sphere can report a contact, and contacts can repeat; the first call finds 0 and goes
    // on, later ones find 1 or more and leave.
    if (counter++ != 0) return;
    World::CallScope scope(world(), this);

    if (Entity* hint = Merge.get()) {
        // The clip is stopped and the scale put back to 1 first, so the shrink starts from a known
        // size and has no running clip beside it.
        if (AnimationPlayer* a = hint->get<AnimationPlayer>()) a->enabled = false;
        hint->localScale = glm::vec3(1.0f);
        // The callback keeps its own reference and tests it, as the hint may be gone when the half
        // second is over.
        Ref<Entity> hintRef = Merge;
        tweenScale(*hint, glm::vec3(0.0f), 0.5f).onComplete([hintRef] {
            if (hintRef) hintRef->setActive(false);
        });
    }
    log("AnimationStarted");

    // From here the tweens alone must move the spheres: a live DragScript would keep pulling one
    // to the pointer, and a running clip could write its transform too.
    for (Entity* s : {sphere1.get(), sphere2.get()}) {
        if (!s) continue;
        if (DragScript* drag = s->behaviour<DragScript>()) world().destroyBehaviour(*drag);
        s->remove<AnimationPlayer>();
    }

    if (sphere1) tweenLocalAxis(*sphere1, 0, 0.0f, kGlideSeconds);
    // Both glides aim at local x 0 and last equally long, so the end of sphere2's stands for both.
    // Without sphere2 there is no completion to wait for, and the next step is called directly to
    // keep the chain going.
    if (sphere2) tweenLocalAxis(*sphere2, 0, 0.0f, kGlideSeconds).onComplete([this] { shrinkSpheres(); });
    else shrinkSpheres();
}

void MergeColorSceneHandler::shrinkSpheres() {
    PlayMagic();
    if (sphere1) tweenScale(*sphere1, glm::vec3(0.0f), kShrinkSeconds);
    if (sphere2) tweenScale(*sphere2, glm::vec3(0.0f), kShrinkSeconds).onComplete([this] { growMix(); });
    else growMix();
}

void MergeColorSceneHandler::growMix() {
    if (magicSfx1) magicSfx1->play();
    if (!finalSphere) return;
    // Check is given as a string, so the compiler will not notice if the operation is renamed.
    tweenScale(*finalSphere, kFullSize, kGrowSeconds).onComplete([this] { invoke("Check", kCheckDelay); });
}

void MergeColorSceneHandler::PlayMagic() {
    if (magicSfx) magicSfx->play();
    for (Ref<ParticleEffect>& effect : magicFx)
        if (effect) effect->play();
}

// The celebration of a right pick: the mix hops once in place and wobbles, then the verdict.
void MergeColorSceneHandler::Check() {
    Entity* mix = finalSphere.get();
    // The test for an empty pick matters when correctName is empty too: the two would compare
    // equal and an unanswered round would be celebrated.
    if (!mix || userSelected.empty() || userSelected != correctName) {
        SceneComplete();
        return;
    }
    const Entity* parent = mix->parent();
    // jumpTo() takes a world position, so the point 3 units up in the parent's space is
    // transformed first; the w of 1 makes the parent's translation count.
    const glm::vec3 hopTo =
        parent ? glm::vec3(parent->worldMatrix() * glm::vec4(0.0f, 3.0f, 0.0f, 1.0f)) : glm::vec3(0.0f, 3.0f, 0.0f);
    jumpTo(*mix, hopTo, 2.0f, 1, 1.0f);
    // Four passes of 0.25 s last as long as the one-second hop. Yoyo alternates their direction,
    // so x goes 2, 1.9, 2, 1.9, 2 and the mix ends at its full size.
    tweenScale(*mix, glm::vec3(1.9f, 2.1f, 2.0f), 0.25f).loops(4, LoopType::Yoyo).onComplete([this] { SceneComplete(); });
}

void MergeColorSceneHandler::SceneComplete() { colour::Check(*this); }
void MergeColorSceneHandler::Win() { colour::Win(*this); }
void MergeColorSceneHandler::Lose() { colour::Lose(*this, loseFx); }

void MergeColorSceneHandler::SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, variants(), kScene); }

const BehaviourType& MergeColorSceneHandler::Type() {
    using H = MergeColorSceneHandler;
    static const auto type = BehaviourType::make<H>(
        "MergeColorSceneHandler",
        colour::roundFields<H>({field("mat1", &H::mat1), field("mat2", &H::mat2), field("mat3", &H::mat3),
                                field("mainMat", &H::mainMat), field("sphere1", &H::sphere1), field("sphere2", &H::sphere2),
                                field("finalSphere", &H::finalSphere), field("magicFx", &H::magicFx),
                                field("loseFx", &H::loseFx), field("magicSfx", &H::magicSfx),
                                field("magicSfx1", &H::magicSfx1), field("Merge", &H::Merge)}),
        colour::roundOperations<H>({operation("SetMaterial", &H::SetMaterial), operation("ColliderOn", &H::ColliderOn),
                                    operation("PlayAnimation", &H::PlayAnimation), operation("PlayMagic", &H::PlayMagic),
                                    operation("SceneComplete", &H::SceneComplete)}));
    return type;
}

// ---- DragScript ----------------------------------------------------------------------------

void DragScript::start() {
    canDrag = true;
    startPos = entity().worldPosition();
    if (MergeColorSceneHandler* handler = world().findBehaviour<MergeColorSceneHandler>())
        h = Ref<MergeColorSceneHandler>::to(*handler);
}

glm::vec3 DragScript::pointerWorld() const {
    // Without a pointer the screen position saved at the press stands in. The depth always comes
    // from screenPoint.z, so that must be set before this is called.
    const PointerState* pointer = world().services.pointer;
    const glm::vec2 at = pointer ? pointer->position : glm::vec2(screenPoint);
    return CameraView::of(world()).screenToWorld(at, screenPoint.z);
}

void DragScript::onPointerDown() {
    if (!canDrag) return;
    const CameraView camera = CameraView::of(world());
    const glm::vec3 here = entity().worldPosition();
    const glm::vec2 onScreen = camera.worldToScreen(here).value_or(glm::vec2(0.0f));
    // The third column of the inverse view matrix is the camera's backward axis in world space,
    // hence the minus sign.
    const glm::vec3 forward = -glm::vec3(glm::inverse(camera.view)[2]);
    // Depth is measured along the view direction, not straight to the sphere. With the camera at
    // (0, 0, 10) looking down -z and the sphere at (1, 0, 4), it is 6, not about 6.08.
    screenPoint = glm::vec3(onScreen, glm::dot(here - camera.position, forward));
    // Keeps the grabbed point under the pointer: a sphere at x 1.0 pressed at 1.2 gets -0.2, so a
    // pointer at 1.5 puts it at 1.3 without a jump of its centre.
    offset = here - pointerWorld();
}

// Works from the press's offset and depth, so it relies on onPointerDown() having run. An axis
// whose bounds are both left at 0 is held at world 0.
void DragScript::onPointerDrag() {
    if (!canDrag) return;
    glm::vec3 p = pointerWorld() + offset;
    // Each axis on its own: below its minimum becomes the minimum, else above its maximum the maximum.
    p.x = p.x < minX ? minX : (p.x > maxX ? maxX : p.x);
    p.y = p.y < minY ? minY : (p.y > maxY ? maxY : p.y);
    p.z = p.z < minZ ? minZ : (p.z > maxZ ? maxZ : p.z);
    pos = p;
    entity().setWorldPosition(pos);
}

void DragScript::onPointerUp() {
    Entity& e = entity();
    if (AnimationPlayer* a = e.get<AnimationPlayer>()) {
        // The clip lets go of the sphere where it is, so the spring-back starts from there.
        a->basePosition = e.localPosition;
        a->baseScale = e.localScale;
        a->baseEuler = e.localEuler();
        a->enabled = false;
    }
    tweenScale(e, glm::vec3(2.0f), 0.5f);
    if (canDrag) tweenLocalPosition(e, startPos, 0.25f);
}

// PlayAnimation() destroys this script, so the call must stay the last thing done here; code after
// it could touch a dead object.
void DragScript::onTriggerEnter(Entity& other) {
    if (other.tag == "Player" && h) h->PlayAnimation();
}

const BehaviourType& DragScript::Type() {
    using D = DragScript;
    static const auto type = BehaviourType::make<D>(
        "DragScript",
        {field("h", &D::h), field("minX", &D::minX), field("maxX", &D::maxX), field("minZ", &D::minZ),
         field("maxZ", &D::maxZ), field("minY", &D::minY), field("maxY", &D::maxY), field("canDrag", &D::canDrag)},
        {});
    return type;
}

}  // namespace morsela
