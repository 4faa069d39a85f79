// BalloonSceneHandler: scene "5". A balloon hides a blob of slime or a cluster of balls, dyed
// green or red, both drawn at random. The player guesses the colour with the red or the green
// button, then presses the pop button: the balloon shrinks away with a pop and lets the hidden
// object go (the slime glides down and squashes, the balls are flung at the floor), the guess is
// judged 2 s after the pop and the level hands off to scene "6" 4 s after that. No progress key.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class BalloonSceneHandler : public engine::Behaviour {
public:
    engine::Ref<engine::UIImage> tick;   // of the picked button (its child 0), filled on a win
    engine::Ref<engine::UIImage> cross;  // of the picked button (its child 1), filled on a loss
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::ParticleEffect> BallonFx;  // the pop burst
    engine::Ref<engine::SoundSource> loseSfx;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> ballSfx;  // a ball landing, played by PlaneScript
    engine::Ref<engine::SoundSource> slimeSfx;
    engine::Ref<engine::SoundSource> balloonPopSfx;
    engine::Ref<engine::SoundSource> airSfx;     // part of the scene; the level never plays it
    std::vector<engine::MaterialRef> materials;  // the balls: 0 green, 1 red
    std::vector<engine::MaterialRef> slime;      // the slime: 0 green, 1 red
    engine::MaterialRef temp;                    // this play's colour
    engine::Ref<engine::Entity> Balloon;
    engine::Ref<engine::Entity> RedButton;  // child 0 its tick, child 1 its cross
    engine::Ref<engine::Entity> GreenButton;
    engine::Ref<engine::Entity> OR;
    engine::Ref<engine::Entity> selected;                // this play's hidden object
    int colorRand = 0;                                   // 0 green, 1 red
    int objectRand = 0;                                  // 0 slime, 1 balls
    engine::Ref<engine::Entity> B;                       // the pop button
    std::vector<engine::Ref<engine::Entity>> selection;  // 0 "Slime", 1 "Balls"
    std::string color;                                   // the right answer: "Green" or "Red"
    std::string userSelected;                            // the player's answer, "" until a pick

    void start() override;

    void ColorRandomizer();
    void ObjectRandomizer();
    void OnRedClicked();
    void OnGreenClicked();
    void OnMainButtonPressed();
    void BalloonPop();
    void PlayBlendAnimation();
    void PlayBall();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void pick(const std::string& answer, engine::Entity& own, engine::Entity& other);
};

}  // namespace morsela
