// SwipeDir: scene "13", the swipe level. The player swipes upward on a heavy ball; while the
// swipe lasts it is pushed by a force that grows with the swipe, and once let go it rolls on
// until it spins slower than 1.1 rad/s, when it is braked hard (linear drag 10, which also arms
// the contact check). The first trigger it is then found in decides: "Gift", "Mobile",
// "Currency" and "Diamond" are prizes, "Bomb" and "Cube" are losses. Each outcome plays its
// short tween sequence on the touched object, reports to the GameManager and hands off to "14".
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

// How long the try-again panel of the "Cube" outcome is up before the hand-off.
inline constexpr float kTryAgainSeconds = 2.5f;

class SwipeDir : public engine::Behaviour {
public:
    engine::Ref<engine::RigidBody> rb;
    float rotationY = 0.0f;            // accumulated upward swipe; never reset
    float speed = 1.0f;                // swipe gain per reference pixel of upward motion per second
    bool isplay = false;               // until the pointer is let go
    bool TriggerBool = false;          // the deciding contact has been examined
    engine::Ref<engine::Entity> Hand;  // the swipe's cue (its first-time hand), hidden once the ball is let go
    engine::Ref<engine::SoundSource> Chime;
    engine::Ref<engine::SoundSource> Pick;
    engine::Ref<engine::SoundSource> Bombb;
    engine::Ref<engine::SoundSource> Negative;
    engine::Ref<engine::Entity> tryagian;

    void start() override;
    void update() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    void onTriggerEnter(engine::Entity& other) override { contact(other); }
    void onTriggerStay(engine::Entity& other) override { contact(other); }

    void Restart();
    engine::Routine RestartScene();
    engine::Routine TryAgin();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    // What the outcome's tween steps act on: the touched object and the swipe that touched it,
    // captured together when the contact is examined.
    struct ContactRecord {
        engine::Ref<engine::Entity> touched;
        engine::Ref<SwipeDir> swipe;
    };

    void contact(engine::Entity& other);
    void gift(ContactRecord c);
    void mobile(ContactRecord c);
    void currency(ContactRecord c);
    void diamond(ContactRecord c);
    void bomb(ContactRecord c);
    void cube(ContactRecord c);
    void turnAndTwinkle(ContactRecord c, glm::vec3 turn);
    void countWin(ContactRecord c);
};

}  // namespace morsela
