#include "levels/drag/SwipeDir.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace morsela {

using namespace engine;

namespace {

constexpr float kBrakingDrag = 10.0f;  // set once the ball has slowed; also arms the contact check
constexpr float kRestingSpin = 1.1f;   // rad/s under which the ball counts as coming to rest
constexpr float kPunchSeconds = 0.5f;
constexpr float kMoveSeconds = 1.0f;

void playSound(const Ref<SoundSource>& s) {
    if (SoundSource* sound = s.get()) sound->play();
}

// The effects are looked up by name when they play.
void playEffect(const char* name) {
    if (Entity* e = World::active().findByName(name))
        if (ParticleEffect* fx = e->get<ParticleEffect>()) fx->play();
}

TweenBuilder punch(Entity& e, glm::vec3 amount, float elasticity) {
    return punchScale(e, amount, kPunchSeconds, /*vibrato=*/1, elasticity);
}

}  // namespace

void SwipeDir::start() {
    beginLevel(13);
    rb = Ref<RigidBody>(entityId());
    isplay = true;
    TriggerBool = false;
    if (tryagian) tryagian->setActive(false);
}

// The swipe: only upward motion counts, and only until the pointer is let go.
void SwipeDir::onPointerDrag() {
    const PointerState* pointer = world().services.pointer;
    if (!isplay || !pointer || !rb) return;
    const float motion = pointer->delta.y;
    if (motion <= 0.0f) return;
    // The push of a frame is what the swipe grew by in it, so the whole push is set by the
    // swipe's length: a quick flick and a slow drag of one length roll the ball alike, and a
    // player aims by how far the finger goes.
    const float grown = motion * world().deltaTime * speed;
    rotationY += grown;
    rb->addForce({-grown / world().deltaTime, -90.0f, -90.0f}, ForceMode::Force);
}

void SwipeDir::onPointerUp() {
    isplay = false;
    if (Hand) Hand->setActive(false);
}

void SwipeDir::update() {
    if (!rb) return;
    if (glm::length(rb->angularVelocity) < kRestingSpin && !isplay) rb->drag = kBrakingDrag;
}

void SwipeDir::contact(Entity& other) {
    ContactRecord record{Ref<Entity>::to(other), Ref<SwipeDir>::to(*this)};
    if (!rb || rb->drag != kBrakingDrag || TriggerBool) return;
    const std::string& name = other.name;
    if (name == "Gift") gift(record);
    if (name == "Mobile") mobile(record);
    if (name == "Currency") currency(record);
    if (name == "Diamond") diamond(record);
    if (name == "Bomb") bomb(record);
    if (name == "Cube") cube(record);
    TriggerBool = true;
}

// ---- outcomes: each step starts when the tween before it completes -------------------------

void SwipeDir::gift(ContactRecord c) {
    playSound(Pick);
    log("Gift");
    const glm::vec3 amount(0.057f);
    punch(*c.touched, amount, 1.0f).onComplete([this, c, amount] {
        if (!c.touched) return;
        punch(*c.touched, amount, 1.0f).onComplete([this, c] {
            if (!c.touched) return;
            tweenLocalPosition(*c.touched, {1.44f, 7.63f, -0.15f}, kMoveSeconds).onComplete([this, c] {
                playSound(Chime);
                turnAndTwinkle(c, {0.0f, -20.0f, 360.0f});
                countWin(c);
            });
        });
    });
}

void SwipeDir::mobile(ContactRecord c) {
    playSound(Pick);
    const glm::vec3 amount(1.24f, 0.22f, 0.75f);
    punch(*c.touched, amount, 1.0f).onComplete([this, c, amount] {
        if (!c.touched) return;
        punch(*c.touched, amount, 1.0f).onComplete([this, c] {
            if (!c.touched) return;
            tweenLocalPosition(*c.touched, {1.19f, 7.45f, 0.0f}, kMoveSeconds).onComplete([this, c] {
                playSound(Chime);
                turnAndTwinkle(c, {0.0f, 0.0f, 130.0f});
                countWin(c);
            });
        });
    });
}

void SwipeDir::currency(ContactRecord c) {
    playSound(Pick);
    log("Currency");
    punch(*c.touched, glm::vec3(0.55f), 1.0f).onComplete([this, c] {
        if (!c.touched) return;
        tweenLocalPosition(*c.touched, {1.19f, 7.45f, 0.0f}, kMoveSeconds).onComplete([this, c] {
            turnAndTwinkle(c, {0.0f, 330.0f, 0.0f});
            countWin(c);
            playSound(Chime);
        });
    });
}

void SwipeDir::diamond(ContactRecord c) {
    playSound(Pick);
    log("Diamond");
    const glm::vec3 amount(1.0f);
    punch(*c.touched, amount, 0.5f).onComplete([this, c, amount] {
        if (!c.touched) return;
        punch(*c.touched, amount, 0.5f).onComplete([this, c] {
            if (!c.touched) return;
            tweenLocalPosition(*c.touched, {-0.31f, 6.15f, -0.36f}, kMoveSeconds).onComplete([this, c] {
                turnAndTwinkle(c, {-10.0f, 0.0f, 0.0f});
                playSound(Chime);
                countWin(c);
            });
        });
    });
}

void SwipeDir::bomb(ContactRecord c) {
    playSound(Negative);
    log("bomb");
    const glm::vec3 amount(0.08f);
    punch(*c.touched, amount, 1.0f).onComplete([this, c, amount] {
        if (!c.touched) return;
        punch(*c.touched, amount, 1.0f).onComplete([this, c] {
            if (!c.touched) return;
            tweenLocalRotation(*c.touched, {0.0f, 90.0f, -50.0f}, 0.1f, RotateMode::Beyond360);
            tweenLocalPosition(*c.touched, {-0.31f, 6.5f, -0.13f}, kMoveSeconds).onComplete([this, c] {
                if (Entity* touched = c.touched.get()) world().destroy(touched->id());
                playSound(Bombb);
                GameManager::i->Lost();
                playEffect("BombParticle");
                if (SwipeDir* swipe = c.swipe.get()) swipe->startRoutine(swipe->RestartScene());
            });
        });
    });
}

void SwipeDir::cube(ContactRecord c) {
    if (tryagian) tryagian->setActive(true);
    log("Entered");
    GameManager::i->Lost();
    if (SwipeDir* swipe = c.swipe.get()) swipe->startRoutine(swipe->TryAgin());
    playSound(Negative);
}

// The win finale: the prize turns while the hand-off wait already runs.
void SwipeDir::turnAndTwinkle(ContactRecord c, glm::vec3 turn) {
    if (Entity* touched = c.touched.get()) tweenLocalRotation(*touched, turn, 1.0f, RotateMode::Beyond360);
    playEffect("Twinkle");
}

void SwipeDir::countWin(ContactRecord c) {
    GameManager::i->Wins();
    if (SwipeDir* swipe = c.swipe.get()) swipe->startRoutine(swipe->RestartScene());
}

// ---- hand-off -------------------------------------------------------------------------------

Routine SwipeDir::RestartScene() {
    co_await wait(5.0f);
    handOffAfter(13);
}

// The try-again panel stays up long enough to be read (and its AGAIN pressed) before the
// level moves on: a second was gone before a player had taken in the note.
Routine SwipeDir::TryAgin() {
    co_await wait(kTryAgainSeconds);
    handOffAfter(13);
}

// Plays this scene again: no hand-off, no count.
void SwipeDir::Restart() { world().requestScene(world().currentScene()); }

const BehaviourType& SwipeDir::Type() {
    using S = SwipeDir;
    static const auto type = BehaviourType::make<S>(
        "SwipeDir",
        {field("rotationY", &S::rotationY), field("speed", &S::speed), field("Hand", &S::Hand), field("Chime", &S::Chime),
         field("Pick", &S::Pick), field("Bombb", &S::Bombb), field("Negative", &S::Negative), field("tryagian", &S::tryagian)},
        {operation("Restart", &S::Restart)});
    return type;
}

}  // namespace morsela
