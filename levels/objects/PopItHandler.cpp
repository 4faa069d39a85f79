/*
 * Runs the guessing level as one chain. start() picks the toy, draws the hidden filling and the
 * button sides, then lets tweens bring in the toy and, after it, the answers. A click on an answer
 * turns on the bubble colliders, update() pops the bubble the held pointer hits, and the verdict
 * comes once `counter` reaches `limit`. RandomObjects() has to run before `correctName` is set,
 * and Randomizer() before SwapButtons().
 */
#include "levels/objects/PopItHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/objects/AnswerSlots.h"
#include "platform/core/EntityTweens.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }

constexpr int kAxisY = 1;
constexpr int kToys = 4;               // "PopIt" runs 0..3
constexpr float kGlitterAhead = 0.3f;  // world z in front of the bubble
constexpr float kChocolateAhead = 0.2f;
constexpr float kChocolateLife = 4.0f;  // seconds

// The Ref is taken by value, so the routine keeps its own copy across the wait, and it is tested
// afterwards because the entity may have gone in the meantime.
Routine destroyAfter(Ref<Entity> e, float seconds) {
    co_await wait(seconds);
    if (e) World::active().destroy(e->id());
}
}  // namespace

void PopItHandler::start() {
    beginLevel(9);
    RandomObjects();
    Randomizer();
    // The result indexes `mainObjects` two lines below, so that list must not be empty.
    mainCounter = progressIndex(keys::PopIt.name, int(mainObjects.size()));
    counter = 0;
    activeObject = mainObjects[mainCounter];
    activeObject->setActive(true);
    Entity* bubbles = activeObject->child(0);
    BlendParent = bubbles ? Ref<Entity>::to(*bubbles) : Ref<Entity>();
    // All children count towards the limit, but update() pops just those named "Blend"; a child
    // with another name would keep the verdict from coming.
    limit = bubbles ? int(bubbles->childCount()) : 0;

    const std::string& toy = activeObject->name;
    const Ref<Entity> glitter = toy == "SquarePopIt"    ? glitter1
                                : toy == "HoneyBee"     ? glitter2
                                : toy == "IcePop"       ? glitter3
                                : toy == "SimpleDimple" ? glitter4
                                                        : Ref<Entity>();
    chocolate = toy == "SquarePopIt"    ? choco1
                : toy == "HoneyBee"     ? choco2
                : toy == "IcePop"       ? choco3
                : toy == "SimpleDimple" ? choco4
                                        : Ref<Entity>();
    // The component Ref is built from the carrier's entity id, so the carrier is first checked for
    // a ParticleEffect; without one the Ref stays empty and GlitterPlay() does nothing.
    glitterFx = glitter && glitter->get<ParticleEffect>() ? Ref<ParticleEffect>(glitter->id()) : Ref<ParticleEffect>();

    correctName = randObject == 0 ? "Glitter" : "Chocolate";
    SwapButtons();

    // In from where the scene puts the toy, then up and tilted towards the player; then the answers.
    tweenLocalPosition(*activeObject, glm::vec3(0.0f), 1.0f).ease(Ease::OutBack).onComplete([this] {
        // The rise and the tilt start together when the one-second flight ends. The answers hang
        // on the tilt's completion, so they begin to grow about 2 s after the start and are full
        // size at about 2.5 s.
        tweenLocalAxis(*activeObject, kAxisY, 0.5f, 1.0f).ease(Ease::OutBack);
        const float tilt = activeObject->name == "HoneyBee" ? 30.0f : 40.0f;
        tweenLocalRotation(*activeObject, {tilt, 0.0f, 0.0f}, 1.0f, RotateMode::Shortest).ease(Ease::OutSine).onComplete([this] {
            tweenScale(*left, glm::vec3(1.0f), 0.5f).ease(Ease::InOutSine);
            tweenScale(*right, glm::vec3(1.0f), 0.5f).ease(Ease::InOutSine);
        });
    });
}

void PopItHandler::RandomObjects() { randObject = world().random().range(0, 2); }
void PopItHandler::Randomizer() { rand = world().random().range(0, 2); }

void PopItHandler::SwapButtons() { objects::SwapButtons(*this); }

void PopItHandler::OnColorButtonClicked(const std::string& name) {
    // Turning the colliders on opens the bubbles to the pointer: update() pops a "Blend" that the
    // pick returns without checking itself that an answer was given.
    for (size_t i = 0; BlendParent && i < BlendParent->childCount(); ++i) {
        Entity* bubble = BlendParent->child(i);
        if (bubble->name != "Blend") continue;
        if (Collider* collider = bubble->get<Collider>()) collider->enabled = true;
    }
    objects::recordPick(*this, name);
}

void PopItHandler::update() {
    const PointerState* pointer = world().services.pointer;
    if (pointer && pointer->held && world().services.pick)
        if (Entity* hit = world().services.pick(pointer->position); hit && hit->name == "Blend") pop(*hit);
    if (counter == limit) {
        // Stepping past the limit breaks the equality for later frames. With 12 bubbles the
        // twelfth pop makes `counter` 12, Check() runs, and `counter` stays at 13.
        ++counter;  // judged once
        Check();
    }
}

namespace {
constexpr float kPoppedShade = 0.55f;  // share of its colour a popped bubble keeps
}  // namespace

void PopItHandler::pop(Entity& bubble) {
    ++counter;
    // The pointer may stay held over this bubble for many frames; with its collider off the pick
    // should pass it by, so it is counted once.
    if (Collider* collider = bubble.get<Collider>()) collider->enabled = false;
    if (Fx)
        if (Entity* burst = spawn(*Fx.entity())) {
            burst->setWorldPosition(bubble.worldPosition());
            if (ParticleEffect* effect = burst->get<ParticleEffect>()) effect->play();
        }
    if (SoundSource* sound = bubble.get<SoundSource>()) {
        sound->pitch = world().random().range(1.0f, 1.5f);
        sound->play();
    }
    // A popped bubble sits in its dent in shade: darker, so a glance tells it from the rest.
    if (MeshRenderer* mesh = bubble.get<MeshRenderer>(); mesh && !mesh->materials.empty()) {
        Color& colour = mesh->instanceMaterial(0).color;
        // Only the colour channels are scaled: 0.8 becomes 0.44, while alpha keeps its value.
        colour = Color(glm::vec3(colour) * kPoppedShade, colour.a);
    }
    if (correctName == "Glitter") GlitterPlay(bubble);
    if (correctName == "Chocolate") ChocolatePlay(bubble);
    startRoutine(PlayBlend(Ref<Entity>::to(bubble)));
}

// Gives null when the world has no spawn service, so callers test the result before placing the
// copy.
Entity* PopItHandler::spawn(Entity& original) {
    return world().services.spawn ? world().services.spawn(original, activeObject.get()) : nullptr;
}

void PopItHandler::GlitterPlay(Entity& pos) {
    if (!glitterFx) return;
    // Each bubble gets its own copy of the burst, so one still playing at an earlier bubble is not
    // moved or restarted.
    Entity* burst = spawn(*glitterFx.entity());
    if (!burst) return;
    burst->setWorldPosition(pos.worldPosition() + glm::vec3(0.0f, 0.0f, kGlitterAhead));
    if (ParticleEffect* effect = burst->get<ParticleEffect>()) effect->play();
}

void PopItHandler::ChocolatePlay(Entity& pos) {
    if (!chocolate) return;
    Entity* piece = spawn(*chocolate);
    if (!piece) return;
    // The piece is placed before it is released, so that its fall begins at the bubble and not
    // where the template stands.
    piece->setWorldPosition(pos.worldPosition() + glm::vec3(0.0f, 0.0f, kChocolateAhead));
    objects::release(piece);
    startRoutine(destroyAfter(Ref<Entity>::to(*piece), kChocolateLife));
}

// The bubble presses in by 5 a frame and stops one step short of the full dent.
Routine PopItHandler::PlayBlend(Ref<Entity> o) {
    // Takes 20 frames, with weights 0, 5 and so on up to 95. The steps are counted in frames, not
    // seconds, and the bubble is tested again in each because it may be destroyed between them.
    for (int weight = 0; weight < 100; weight += 5) {
        if (!o) co_return;
        if (DeformableMesh* mesh = o->get<DeformableMesh>()) mesh->blendWeight = float(weight);
        co_await nextFrame();
    }
}

void PopItHandler::Check() { objects::judge(*this, userSelected == correctName, 3.0f); }
void PopItHandler::Win() { objects::Win(*this); }
void PopItHandler::Lose() { objects::Lose(*this); }

void PopItHandler::SceneReload() {
    // Moves the cycle on and stores it for the next play: 0 gives 1, 2 gives 3, and 3 wraps to 0.
    // The wrap follows `kToys`, not the size of `mainObjects`, so the two must agree.
    mainCounter = mainCounter < kToys - 1 ? mainCounter + 1 : 0;
    store().setInt(keys::PopIt.name, mainCounter);
    handOffAfter(9);
}

const BehaviourType& PopItHandler::Type() {
    using H = PopItHandler;
    // The fields left out, such as `counter`, `limit` and `activeObject`, are working state filled
    // in during play.
    static const auto type = BehaviourType::make<H>(
        "PopItHandler",
        {field("choco1", &H::choco1),
         field("glitter1", &H::glitter1),
         field("choco2", &H::choco2),
         field("glitter2", &H::glitter2),
         field("choco3", &H::choco3),
         field("glitter3", &H::glitter3),
         field("choco4", &H::choco4),
         field("glitter4", &H::glitter4),
         field("mainObjects", &H::mainObjects),
         field("Fx", &H::Fx),
         field("Yes", &H::Yes),
         field("No", &H::No),
         field("LeftButton", &H::LeftButton),
         field("RightButton", &H::RightButton),
         field("tick", &H::tick),
         field("tick1", &H::tick1),
         field("cross", &H::cross),
         field("cross1", &H::cross1),
         field("ConfettiFx", &H::ConfettiFx),
         field("winSfx", &H::winSfx),
         field("loseSfx", &H::loseSfx)},
        {operation("RandomObjects", &H::RandomObjects), operation("Randomizer", &H::Randomizer),
         operation("SwapButtons", &H::SwapButtons), operation("OnColorButtonClicked", &H::OnColorButtonClicked),
         operation("Check", &H::Check), operation("Win", &H::Win), operation("Lose", &H::Lose),
         operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
