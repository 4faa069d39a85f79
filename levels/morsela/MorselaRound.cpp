/*
 * Carries a round through its shared steps. A random candidate is shown, the picked answer is
 * locked in, and the filled mark brings the owner's SceneReload, which ends in reload(). No state
 * is kept here: the calling handler holds it and passes it in.
 */
#include "levels/morsela/MorselaRound.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace morsela::round {

using namespace engine;

int drawCandidate(World& world) { return world.random().range(0, 11); }

// rand receives the raw draw, not the child index: 7 shows child 0, 4 shows child 1.
Ref<Entity> showCandidate(World& world, Entity& root, int& rand) {
    rand = drawCandidate(world);
    Entity& candidate = *root.child(candidateIndex(rand));
    candidate.setActive(true);
    return Ref<Entity>::to(candidate);
}

void pickAnswer(Entity& picked, Entity* other, Entity* cutButton) {
    if (cutButton) cutButton->setActive(true);
    picked.setActive(true);
    if (UIButton* b = picked.get<UIButton>()) b->interactable = false;
    if (AnimationPlayer* idle = picked.get<AnimationPlayer>()) idle->enabled = false;
    tweenScale(picked, glm::vec3(1.0f), 0.5f).ease(Ease::OutBack);
    if (other) other->setActive(false);
}

void fillMark(Behaviour& owner, Entity& mark) {
    Behaviour* self = &owner;  // the tween ends with its owner, so the callback never outlives it
    tweenFill(mark, 1.0f, 0.5f).onComplete([self] { self->invoke("SceneReload", 2.0f); });
}

void reload(World& world, int objects, const std::string& key, MorselaVariant played) {
    advanceProgress(key, objects);
    GameManager::i->LevelInc();
    const MorselaStep step = afterMorsela(played);
    // Stored before the scene is requested, so that Morsela reads the next variant when that scene
    // starts.
    world.services.settings->setInt(keys::New.name, int(step.next));
    world.requestScene(std::to_string(step.scene));
}

}  // namespace morsela::round
