// OrbeezHandler: scene "10". A closed object holds coloured balls; the player picks one of two
// colours, then presses the main button, and the object deforms by 5 a frame to 100 and gives
// way to its final form while the balls are handed to the physics engine; one second later the
// pick is judged (ColourRound.h). Ball-on-ball contacts sound through SoundBball.
// Progress key "Orbeez": seven variants, one colour record each.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class OrbeezHandler : public engine::Behaviour {
public:
    // A colour record: the balls' material and its colour's name.
    struct MaterialsClass1 {
        engine::MaterialRef mat1;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    engine::Ref<engine::Entity> Blend;               // the closed object, deformed by the reveal
    std::vector<engine::Ref<engine::Entity>> Balls;  // kinematic until the reveal frees them
    std::vector<MaterialsClass1> mat1;
    int mainMat = 0;                    // variant in play
    engine::Ref<engine::Entity> final;  // shown in place of Blend
    std::string correctName;
    std::string userSelected;
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    std::vector<engine::Ref<engine::Entity>> correct;
    std::vector<engine::Ref<engine::Entity>> nonCorrect;
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    int rand = 0;
    int temp = 0;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseFx;
    engine::Ref<engine::Entity> tick;
    engine::Ref<engine::Entity> tick1;
    engine::Ref<engine::Entity> cross;
    engine::Ref<engine::Entity> cross1;
    engine::Ref<engine::Entity> left;
    engine::Ref<engine::Entity> right;
    engine::Ref<engine::Entity> mainButton;    // shown after the pick
    engine::Ref<engine::SoundSource> ballSfx;  // ball on ball, played by SoundBball

    void start() override;

    void SetMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void MainButtonClicked();
    engine::Routine PlayBlend();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

// On a ball: a contact with another ball plays the level's ball sound at a random pitch.
class SoundBball : public engine::Behaviour {
public:
    engine::Ref<OrbeezHandler> h;

    void start() override;
    void onCollisionEnter(engine::Entity& other) override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
