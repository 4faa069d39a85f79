#include "levels/morsela/KnifeScript.h"

#include <glm/gtc/quaternion.hpp>

#include "levels/morsela/MorselaSceneHandler.h"
#include "platform/core/EntityTweens.h"
#include "platform/tween/Tween.h"

namespace morsela {

using namespace engine;

namespace {

struct KnifeRoutine {
    const char* objectName;
    void (KnifeScript::*step)();
};

// In the order the object's name is compared; the first exact match runs.
constexpr KnifeRoutine kRoutines[] = {
    {"Lays", &KnifeScript::Lays},
    {"Cake", &KnifeScript::Cake},
    {"Pringles", &KnifeScript::Pringles},
    {"Burger", &KnifeScript::Burger},
    {"TissueRoll", &KnifeScript::TissueRoll},
    {"Bag", &KnifeScript::Bag},
    {"Chilli", &KnifeScript::Chilli},
    {"Football", &KnifeScript::Football},
    {"Fridge", &KnifeScript::Fridge},
    {"Sofa", &KnifeScript::Sofa},
};

constexpr float kSlideOffX = 20.0f;  // world x the knife slides to once through, off screen

}  // namespace

void KnifeScript::start() {
    if (MorselaSceneHandler* handler = world().findBehaviour<MorselaSceneHandler>())
        h = Ref<MorselaSceneHandler>::to(*handler);
    counter = 0;
}

void KnifeScript::update() {
    glm::vec3& p = entity().localPosition;
    p = glm::clamp(p, glm::vec3(xMin, yMin, zMin), glm::vec3(xMax, yMax, zMax));
    if (!h || !h->isPressed || !h->parent) return;
    if (h->parent.entityId() != routineFor) {
        // The object's name picks the routine once; the object stays the same all visit.
        routineFor = h->parent.entityId();
        routine = nullptr;
        for (const KnifeRoutine& r : kRoutines)
            if (h->parent->name == r.objectName) {
                routine = r.step;
                break;
            }
    }
    if (routine) (this->*routine)();
}

void KnifeScript::cutDown() {
    if (!h->isPressed) return;
    Entity& knife = entity();
    knife.localPosition += knife.localRotation * glm::vec3(0.0f, -1.0f, 0.0f) * (speed * world().deltaTime);
    if (knife.localPosition.y <= yMin) through();
}

void KnifeScript::through() {
    MorselaSceneHandler& handler = *h;
    handler.rotate = true;
    if (handler.Button) handler.Button->setActive(false);
    Entity& knife = entity();
    knife.setParent(nullptr, /*keepWorld=*/true);
    {
        // The slide outlives this script, which goes at the end of the frame: the round owns it.
        World::CallScope scope(world(), &handler);
        tweenLocalAxis(knife, 0, kSlideOffX, 1.0f);
    }
    if (handler.cutSfx) handler.cutSfx->stop();
    destroySelf();
}

void KnifeScript::Lays() {
    if (!h->isPressed) return;
    Entity& knife = entity();
    if (counter == 0) {
        // First step of the visit: down to the bottom of the box with a slight tilt, then
        // through along the knife's own -z.
        tweenLocalAxis(knife, 1, yMin, 0.25f);
        tweenLocalRotation(knife, {2.0f, 0.0f, 0.0f}, 0.25f);
    }
    ++counter;
    knife.localPosition += knife.localRotation * glm::vec3(0.0f, 0.0f, -1.0f) * (speed * world().deltaTime);
    if (knife.localPosition.z <= zMin) through();
}

void KnifeScript::Cake() { cutDown(); }
void KnifeScript::Pringles() {
    ++counter;
    cutDown();
}
void KnifeScript::Burger() {
    ++counter;
    cutDown();
}
void KnifeScript::TissueRoll() {
    ++counter;
    cutDown();
}
void KnifeScript::Bag() {
    ++counter;
    cutDown();
}
void KnifeScript::Chilli() {
    ++counter;
    cutDown();
}
void KnifeScript::Football() {
    ++counter;
    cutDown();
}
void KnifeScript::Fridge() {
    ++counter;
    cutDown();
}
void KnifeScript::Sofa() {
    ++counter;
    cutDown();
}

const BehaviourType& KnifeScript::Type() {
    using K = KnifeScript;
    static const auto type = BehaviourType::make<K>(
        "KnifeScript",
        {field("speed", &K::speed), field("xMin", &K::xMin), field("xMax", &K::xMax), field("yMin", &K::yMin),
         field("yMax", &K::yMax), field("zMin", &K::zMin), field("zMax", &K::zMax)},
        {operation("Lays", &K::Lays), operation("Cake", &K::Cake), operation("Pringles", &K::Pringles),
         operation("Burger", &K::Burger), operation("TissueRoll", &K::TissueRoll), operation("Bag", &K::Bag),
         operation("Chilli", &K::Chilli), operation("Football", &K::Football), operation("Fridge", &K::Fridge),
         operation("Sofa", &K::Sofa)});
    return type;
}

}  // namespace morsela
