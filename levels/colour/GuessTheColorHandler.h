// GuessTheColorHandler: scene "3". An object hides a colour in its inner mesh; the player picks
// one of two colours, then presses, and the object's mesh deforms through its blend weight, 2 a
// frame for fifty frames, while a sound plays; then the pick is judged (ColourRound.h).
// Progress key "GuessTheColor": five variants, one colour record each.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class GuessTheColorHandler : public engine::Behaviour {
public:
    // A colour record: the material of the hidden colour and its name.
    struct Mat {
        engine::MaterialRef mat;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    static constexpr int kVariants = 5;

    std::vector<Mat> mat;                        // at least kVariants
    engine::Ref<engine::DeformableMesh> Blend;   // the mesh the press deforms
    engine::Ref<engine::DeformableMesh> blend1;  // the mesh that shows the hidden colour
    int blendCounter = 0;                        // 0..100; 101 once the press is over
    engine::Ref<engine::Entity> mainButton;      // the press control, shown after the pick
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    bool isPressed = false;  // the press is running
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
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;
    engine::Ref<engine::SoundSource> claySfx;  // while the mesh deforms

    void start() override;
    void update() override;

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

private:
    int variants() const;
};

}  // namespace morsela
