/*
 * Runs one guess from set-up to hand-off as a chain of callbacks. start() picks the layout and the
 * question and lets the answers be tapped once the pop-up has grown; update() turns a tap into a
 * stored guess and starts the box's turn. The end of that turn calls Check(), which compares the
 * guess with the winning side, and either result schedules SceneReload() to move the progress on
 * and leave.
 */
#include "levels/drag/WhatIsInTheBoxHandler.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "game/Results.h"
#include "game/SaveKeys.h"
#include "platform/core/EntityTweens.h"
#include "platform/input/Input.h"

namespace morsela {

using namespace engine;

namespace {

const char* const kProgressKey = keys::Box.name;

void playSound(const Ref<SoundSource>& s) {
    if (SoundSource* sound = s.get()) sound->play();
}

// Lists shorter than the question count and empty entries are skipped. The index must not be
// negative, as just the upper bound is tested.
void activate(const std::vector<Ref<Entity>>& list, int index) {
    if (index < int(list.size()) && list[index]) list[index]->setActive(true);
}

}  // namespace

void WhatIsInTheBoxHandler::start() {
    beginLevel(15);
    // Has to come before the layout tests below, which read `rand`.
    Randomizer();
    invoke("PopSound", 1.0f);
    mainCounter = progressIndex(kProgressKey, int(ActiveObject.size()));
    // Growth starts after 1 s, together with the pop sound, and takes 0.5 s, so the answers are
    // enabled about 1.5 s in. This completion is the one place that enables them.
    if (PopUp)
        tweenScale(*PopUp, glm::vec3(1.0f), 0.5f).ease(Ease::OutBack).delay(1.0f).onComplete([this] { enableAnswers(); });
    if (rand == 0) {
        activate(LeftObjects, mainCounter);
        activate(ActiveObject, mainCounter);
        side = "Right";
    }
    if (rand == 1) {
        activate(RightObjects, mainCounter);
        activate(ActiveObject, mainCounter);
        side = "Left";
    }
}

void WhatIsInTheBoxHandler::Randomizer() { rand = world().random().range(0, 2); }

void WhatIsInTheBoxHandler::PopSound() { playSound(popSfx); }

void WhatIsInTheBoxHandler::enableAnswers() {
    for (const Ref<Entity>& answer : {LeftButton, RightButton})
        if (Entity* e = answer.get())
            if (Collider* c = e->get<Collider>()) c->enabled = true;
}

// A tap is a ray from the camera through the pointer; tapping one answer removes both.
void WhatIsInTheBoxHandler::update() {
    const PointerState* pointer = world().services.pointer;
    if (!pointer || !pointer->pressed || !world().services.pick) return;
    Entity* hit = world().services.pick(pointer->position);
    if (!hit) return;
    // The tapped answer is recognised by its entity name, the other one is removed through its
    // reference, so the names must stay "Left" and "Right".
    if (hit->name == "Left") {
        world().destroy(hit->id());
        if (RightButton) world().destroy(RightButton.entityId());
        OnLeftButtonClicked();
    }
    if (hit->name == "Right") {
        world().destroy(hit->id());
        if (LeftButton) world().destroy(LeftButton.entityId());
        OnRightButtonClicked();
    }
}

void WhatIsInTheBoxHandler::OnLeftButtonClicked() {
    if (PopUp) tweenScale(*PopUp, glm::vec3(0.0f), 0.5f);
    if (Hint) Hint->setActive(false);
    playSound(tickSfx);
    blink(LeftBlink.get(), RightBlink.get());
    // Kept for Check(), which reads it about three seconds later, when the box has turned.
    userSelected = "Left";
    RevealBox();
}

void WhatIsInTheBoxHandler::OnRightButtonClicked() {
    if (PopUp) tweenScale(*PopUp, glm::vec3(0.0f), 0.5f);
    if (Hint) Hint->setActive(false);
    playSound(tickSfx);
    blink(RightBlink.get(), LeftBlink.get());
    userSelected = "Right";
    RevealBox();
}

// A sprite is a flat mesh (its material's alpha) or a UI image; the pulse never ends by itself.
void WhatIsInTheBoxHandler::blink(Entity* counted, Entity* holder) {
    if (!counted || !holder) return;
    // `counted` gives just the number of children to visit; with two there and three in `holder`,
    // the first two of `holder` pulse.
    for (size_t i = 0; i < counted->childCount(); ++i) {
        Entity* sprite = holder->child(i);
        if (!sprite) continue;
        // The image is tested first, so a sprite with both parts pulses through its image. Each
        // half of the pulse takes 0.5 s.
        if (sprite->get<UIImage>()) tweenImageAlpha(*sprite, 0.3f, 0.5f).loops(-1, LoopType::Yoyo);
        else if (sprite->get<MeshRenderer>()) tweenAlpha(*sprite, 0.3f, 0.5f).loops(-1, LoopType::Yoyo);
    }
}

void WhatIsInTheBoxHandler::RevealBox() {
    if (!Box) return;
    // One second of delay plus two of turning put the verdict about 3 s after the tap. Check()
    // hangs on this completion, so the level needs `Box` to be set to reach a result.
    tweenLocalRotation(*Box, {0.0f, 90.0f, 0.0f}, 2.0f, RotateMode::Shortest).delay(1.0f).onComplete([this] { Check(); });
}

void WhatIsInTheBoxHandler::Check() {
    // With `rand` 0 the side is "Right", so a tap on "Right" wins and one on "Left" loses.
    if (userSelected == side) {
        Win();
        GameManager::i->Wins();
    } else {
        Lose();
        GameManager::i->Lost();
    }
}

void WhatIsInTheBoxHandler::Win() {
    if (ConfettiFx) ConfettiFx->play();
    playSound(winSfx);
    results::right(world());
    // A win stays up 5 s and a loss 3 s, so the hand-off comes roughly 8 s or 6 s after the tap.
    invoke("SceneReload", 5.0f);
}

void WhatIsInTheBoxHandler::Lose() {
    playSound(loseSfx);
    results::line(world(), "result.other_one", false);
    invoke("SceneReload", 3.0f);
}

void WhatIsInTheBoxHandler::SceneReload() {
    // Both results end here, so a wrong guess moves on to the next question too. The count passed
    // must be the one start() uses to read the progress.
    advanceProgress(kProgressKey, int(ActiveObject.size()));
    handOffAfter(15);
}

const BehaviourType& WhatIsInTheBoxHandler::Type() {
    using H = WhatIsInTheBoxHandler;
    // Built once, on the first call. The names given to invoke(), "PopSound" and "SceneReload",
    // are registered here as operations; keep the spellings alike.
    static const auto type = BehaviourType::make<H>(
        "WhatIsInTheBoxHandler",
        {field("ConfettiFx", &H::ConfettiFx), field("PopUp", &H::PopUp), field("tickSfx", &H::tickSfx),
         field("popSfx", &H::popSfx), field("winSfx", &H::winSfx), field("loseSfx", &H::loseSfx), field("Box", &H::Box),
         field("Hint", &H::Hint), field("LeftBlink", &H::LeftBlink), field("RightBlink", &H::RightBlink),
         field("LeftButton", &H::LeftButton), field("RightButton", &H::RightButton), field("LeftObjects", &H::LeftObjects),
         field("RightObjects", &H::RightObjects), field("ActiveObject", &H::ActiveObject)},
        {operation("PopSound", &H::PopSound), operation("OnLeftButtonClicked", &H::OnLeftButtonClicked),
         operation("OnRightButtonClicked", &H::OnRightButtonClicked), operation("RevealBox", &H::RevealBox),
         operation("Check", &H::Check), operation("Win", &H::Win), operation("Lose", &H::Lose),
         operation("SceneReload", &H::SceneReload), operation("Randomizer", &H::Randomizer)});
    return type;
}

}  // namespace morsela
