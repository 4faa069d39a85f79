// SpongeSceneHandler: scene "4". A sponge holds a coloured liquid; the player picks one of two
// colours, then presses, and the sponge is squeezed in the physics step: two meshes deform by
// 2 a step for fifty steps, a spray of the liquid starts halfway, and a column of it grows
// while a sound plays; then the pick is judged (ColourRound.h).
// Progress key "SpongeColor": one variant per colour record.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class SpongeSceneHandler : public engine::Behaviour {
public:
    // A colour record: the material of the liquid and its colour's name.
    struct Mat {
        engine::MaterialRef mat;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    std::vector<Mat> mat;
    engine::MaterialRef water;                  // the liquid's material in play
    engine::Ref<engine::Entity> waterObject;    // the column; child 0 shows the liquid
    engine::Ref<engine::DeformableMesh> Blend;  // squeezed together by one weight
    engine::Ref<engine::DeformableMesh> Blend1;
    int blendCounter = 0;                    // 0..100; 101 once the squeeze is over
    engine::Ref<engine::Entity> mainButton;  // the press control, shown after the pick
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    bool isPressed = false;  // the squeeze is running
    std::string correctName;
    std::string userSelected;
    std::vector<engine::Ref<engine::Entity>> correct;
    std::vector<engine::Ref<engine::Entity>> nonCorrect;
    engine::Ref<engine::Entity> tick;
    engine::Ref<engine::Entity> tick1;
    engine::Ref<engine::Entity> cross;
    engine::Ref<engine::Entity> cross1;
    engine::Ref<engine::Entity> left;
    engine::Ref<engine::Entity> right;
    int temp = 0;
    int rand = 0;
    int mainMat = 0;  // variant in play
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::ParticleEffect> waterParticles;  // the spray, in the liquid's colour
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;
    engine::Ref<engine::SoundSource> claySfx;  // while the column grows

    void start() override;
    void fixedUpdate() override;

    void SetMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void OnPress();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
