/*
 * Plays one guessing round as a chain of short steps. The start draws a colour and an object, dyes
 * that object and shows it; a colour button records the answer and brings up the pop button; the
 * pop frees the object and schedules the verdict, which compares two strings and schedules the
 * hand-off. The pick has to come before the pop, because it stores both the answer and the marks
 * that the verdict uses.
 */
#include "levels/objects/BalloonSceneHandler.h"

#include "game/LevelFlow.h"
#include "game/Results.h"
#include "game/SpentButton.h"
#include "levels/objects/AnswerSlots.h"
#include "platform/core/EntityTweens.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kAxisY = 1;
constexpr float kSlimeRestY = 8.2f;  // world height the slime glides to once let go
constexpr glm::vec3 kBallThrow{0.0f, -20.0f, 0.0f};

// Check compares these strings with the ones OnRedClicked and OnGreenClicked pass on, so spelling
// and case must stay the same in both places.
const char* answerOf(int colour) { return colour == 0 ? "Green" : "Red"; }

void setMaterial(Entity& e, const MaterialRef& material) {
    if (MeshRenderer* renderer = e.get<MeshRenderer>()) renderer->setMaterial(0, material);
}

void enableAnimation(Entity* e, bool enabled) {
    if (AnimationPlayer* player = e ? e->get<AnimationPlayer>() : nullptr) player->enabled = enabled;
}

// The result is an empty reference when the child is absent or carries no image, so a button
// without marks can still be picked.
Ref<UIImage> imageOfChild(Entity& e, size_t index) {
    Entity* child = e.child(index);
    return child && child->get<UIImage>() ? Ref<UIImage>(child->id()) : Ref<UIImage>();
}
}  // namespace

void BalloonSceneHandler::start() {
    beginLevel(5);
    // Both draws come first because the answer, the material and the object are all looked up by
    // them. Draws of colour 1 and object 0, for example, give the answer "Red" and the slime dyed
    // with slime[1].
    ColorRandomizer();
    ObjectRandomizer();
    color = answerOf(colorRand);
    if (objectRand == 0) {
        temp = slime[colorRand];
        selected = selection[0];
        setMaterial(*selected, temp);
    } else {
        temp = materials[colorRand];
        selected = selection[1];
        // The slime has its material on its own renderer, while the balls are separate children,
        // so each child is dyed in turn.
        for (size_t i = 0; i < selected->childCount(); ++i) setMaterial(*selected->child(i), temp);
    }
    selected->setActive(true);
}

// The upper bound is exclusive: a draw is 0 or 1, matching the two entries of each list it
// indexes.
void BalloonSceneHandler::ColorRandomizer() { colorRand = world().random().range(0, 2); }
void BalloonSceneHandler::ObjectRandomizer() { objectRand = world().random().range(0, 2); }

void BalloonSceneHandler::OnRedClicked() { pick("Red", *RedButton, *GreenButton); }
void BalloonSceneHandler::OnGreenClicked() { pick("Green", *GreenButton, *RedButton); }

// The picked button stays in view, since its children are the marks filled later, but takes no
// more clicks. Hiding the other one leaves a single answer per play.
void BalloonSceneHandler::pick(const std::string& answer, Entity& own, Entity& other) {
    userSelected = answer;
    if (UIButton* button = own.get<UIButton>()) button->interactable = false;
    enableAnimation(RedButton.get(), false);
    enableAnimation(GreenButton.get(), false);
    other.setActive(false);
    if (OR) OR->setActive(false);
    B->setActive(true);
    tick = imageOfChild(own, 0);
    cross = imageOfChild(own, 1);
}

void BalloonSceneHandler::OnMainButtonPressed() {
    spendButton(*B);
    BalloonPop();
}

void BalloonSceneHandler::BalloonPop() {
    const bool isSlime = selected->name == "Slime";
    // The slime falls slightly deformed, at weight 20, and gets its full weight of 100 when its
    // glide ends.
    if (isSlime)
        if (DeformableMesh* mesh = selected->get<DeformableMesh>()) mesh->blendWeight = 20.0f;
    enableAnimation(Balloon.get(), true);
    tweenScale(*Balloon, glm::vec3(0.0f), 0.5f).onComplete([this] { Balloon->setActive(false); });
    if (BallonFx) BallonFx->play();
    if (balloonPopSfx) balloonPopSfx->play();
    // Detaching has to precede PlayBlendAnimation: without a parent, local Y equals world Y, which
    // is what kSlimeRestY is measured in. It also keeps changes to the former parent from moving
    // or scaling the object.
    selected->setParent(nullptr, /*keepWorld=*/true);
    if (isSlime) PlayBlendAnimation();
    else if (selected->name == "Balls") PlayBall();
    // The balloon's shrinking takes 0.5 s and the slime's glide 1 s, so both are over before the
    // verdict.
    invoke("Check", 2.0f);
}

void BalloonSceneHandler::PlayBlendAnimation() {
    if (slimeSfx) slimeSfx->play();
    enableAnimation(selected.get(), true);
    tweenLocalAxis(*selected, kAxisY, kSlimeRestY, 1.0f).onComplete([this] {
        if (DeformableMesh* mesh = selected->get<DeformableMesh>()) mesh->blendWeight = 100.0f;
    });
}

void BalloonSceneHandler::PlayBall() {
    for (size_t i = 0; i < selected->childCount(); ++i) {
        RigidBody* body = selected->child(i)->get<RigidBody>();
        if (!body) continue;
        // The body is handed to physics before it gets its downward velocity; children without a
        // body are skipped.
        body->isKinematic = false;
        body->setVelocity(kBallThrow);
    }
}

// The shared judge calls back into Win or Lose and then counts the score itself, so those two
// methods must not count it again.
void BalloonSceneHandler::Check() { objects::judge(*this, color == userSelected, 4.0f); }

void BalloonSceneHandler::Win() {
    if (ConfettiFx) ConfettiFx->play();
    if (winSfx) winSfx->play();
    objects::fillMark(tick.entity());
    results::right(world(), color);
}

void BalloonSceneHandler::Lose() {
    if (loseSfx) loseSfx->play();
    objects::fillMark(cross.entity());
    results::wrongColour(world(), color);
}

void BalloonSceneHandler::SceneReload() { handOffAfter(5); }

const BehaviourType& BalloonSceneHandler::Type() {
    using H = BalloonSceneHandler;
    // The delayed calls name "Check" and "SceneReload" as strings, so renaming either operation
    // means changing those strings too.
    static const auto type = BehaviourType::make<H>(
        "BalloonSceneHandler",
        {field("ConfettiFx", &H::ConfettiFx), field("BallonFx", &H::BallonFx), field("loseSfx", &H::loseSfx),
         field("winSfx", &H::winSfx), field("ballSfx", &H::ballSfx), field("slimeSfx", &H::slimeSfx),
         field("balloonPopSfx", &H::balloonPopSfx), field("airSfx", &H::airSfx), field("materials", &H::materials),
         field("slime", &H::slime), field("Balloon", &H::Balloon), field("RedButton", &H::RedButton),
         field("GreenButton", &H::GreenButton), field("OR", &H::OR), field("B", &H::B), field("selection", &H::selection)},
        {operation("ColorRandomizer", &H::ColorRandomizer), operation("ObjectRandomizer", &H::ObjectRandomizer),
         operation("OnRedClicked", &H::OnRedClicked), operation("OnGreenClicked", &H::OnGreenClicked),
         operation("OnMainButtonPressed", &H::OnMainButtonPressed), operation("BalloonPop", &H::BalloonPop),
         operation("PlayBlendAnimation", &H::PlayBlendAnimation), operation("PlayBall", &H::PlayBall),
         operation("Check", &H::Check), operation("Win", &H::Win), operation("Lose", &H::Lose),
         operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
