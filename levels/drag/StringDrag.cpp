#include "levels/drag/StringDrag.h"

#include "levels/drag/RopeSceneHandler.h"
#include "platform/input/Input.h"
#include "platform/camera/CameraView.h"

namespace morsela {

using namespace engine;

namespace {

constexpr int kWarmUpFrames = 10;        // drag frames of a cord's life that do nothing
constexpr float kCordLimit = 5.0f;       // the dragged cord's Y scale that completes the pull
constexpr float kPlateRopeLimit = 2.5f;  // the plate's rope Y scale that completes it
constexpr float kPlateStep = 0.22f;      // how far the plate comes per step

float depthOf(const CameraView& cam, glm::vec3 p) {
    const glm::vec3 forward = -glm::vec3(glm::inverse(cam.view)[2]);
    return glm::dot(p - cam.position, forward);
}

glm::vec2 pointerPosition(const World& w) { return w.services.pointer ? w.services.pointer->position : glm::vec2(0.0f); }

}  // namespace

void StringDrag::start() {
    dragCounter = 0;
    isDrag = false;
    canClick = true;
    oldDist = 0.0f;
    startPos = entity().localPosition;
    if (RopeSceneHandler* handler = world().findBehaviour<RopeSceneHandler>()) h = Ref<RopeSceneHandler>::to(*handler);
}

// The handle's local position is taken as a world point, as the cords hang at the scene root.
void StringDrag::onPointerDown() {
    if (!canClick) return;
    const CameraView cam = CameraView::of(world());
    const glm::vec3 at = entity().localPosition;
    screenPoint = glm::vec3(cam.worldToScreen(at).value_or(glm::vec2(0.0f)), depthOf(cam, at));
    offset = at - cam.screenToWorld(pointerPosition(world()), screenPoint.z);
    isDrag = true;
}

void StringDrag::onPointerDrag() {
    ++dragCounter;
    if (dragCounter <= kWarmUpFrames || !isDrag || !h) return;

    if (!claimed_) claimPull();

    const CameraView cam = CameraView::of(world());
    glm::vec3 p = cam.screenToWorld(pointerPosition(world()), screenPoint.z) + offset;
    p = glm::clamp(p, glm::vec3(minX, minY, minZ), glm::vec3(maxX, maxY, maxZ));
    pos = p;
    entity().localPosition = p;

    const float d = glm::distance(startPos, p);
    if (d <= oldDist) return;
    oldDist = d;
    pullStep();
}

// This cord claims the pull, in its first drag frame that counts: the others can no longer be
// pressed or picked, so nothing of this changes again and it is done once.
void StringDrag::claimPull() {
    claimed_ = true;
    for (const Ref<Entity>& rope : h->ropes) {
        Entity* e = rope.get();
        if (!e) continue;
        if (e->name == entity().name) {
            if (MeshRenderer* mesh = h->selectedObject ? h->selectedObject->get<MeshRenderer>() : nullptr)
                mesh->instanceMaterial(0).color = {1.0f, 0.0f, 0.0f, 1.0f};
            if (Collider* c = e->get<Collider>()) c->size = glm::vec3(10.0f);
        } else {
            if (StringDrag* other = e->behaviour<StringDrag>()) other->canClick = false;
            if (e->get<Collider>()) e->remove<Collider>();
        }
    }
}

// One step of the pull, made by each new furthest point of a hold.
void StringDrag::pullStep() {
    Entity* cord = scalableObject.get();
    if (!cord) return;
    if (cord->localScale.y >= kCordLimit) {
        h->Complete();
        return;
    }
    cord->localScale.y += 0.1f;
    Entity* plateRope = h->ropeScale.get();
    Entity* plate = h->platePos.get();
    if (!plateRope || !plate || !h->origin) return;
    if (DeformableMesh* mesh = plateRope->get<DeformableMesh>(); mesh && mesh->blendWeight < 100.0f) {
        mesh->blendWeight += 20.0f;
        return;
    }
    if (plateRope->localScale.y <= kPlateRopeLimit) {
        h->Complete();
        return;
    }
    plateRope->localScale.y -= 0.1f;
    const glm::vec3 target = h->origin->localPosition;
    const glm::vec3 toGo = target - plate->localPosition;
    if (glm::dot(toGo, toGo) <= kPlateStep * kPlateStep) plate->localPosition = target;
    else plate->localPosition += glm::normalize(toGo) * kPlateStep;
}

void StringDrag::onPointerUp() {
    entity().localPosition = startPos;
    oldDist = 0.0f;
}

const BehaviourType& StringDrag::Type() {
    using S = StringDrag;
    static const auto type = BehaviourType::make<S>(
        "StringDrag",
        {field("scalableObject", &S::scalableObject), field("minX", &S::minX), field("maxX", &S::maxX),
         field("minY", &S::minY), field("maxY", &S::maxY), field("minZ", &S::minZ), field("maxZ", &S::maxZ)},
        {});
    return type;
}

}  // namespace morsela
