// ClaySceneHandler: scene "7". A lump of clay hides a colour; the player picks one of two
// colours, then presses and holds. While the hold lasts the clay deforms by 2 a frame and a
// squish sounds; letting go pauses both and pressing again carries on. After fifty held frames
// in all the pick is judged (ColourRound.h).
// Progress key "Clay": five variants, one record of `mat` and of `mat1` each.
//
// ClayPressScript is the press control around the press button: it takes the held finger once
// the round has a pick, so that pressing again after the button has gone resumes the squeeze.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class ClaySceneHandler : public engine::Behaviour {
public:
    // A colour record: the material of the hidden colour and its name.
    struct Mat {
        engine::MaterialRef mat;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };
    // The material of the clay's other slot in the same variant.
    struct Mat1 {
        engine::MaterialRef mat;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    static constexpr int kVariants = 5;

    std::vector<Mat> mat;                       // at least kVariants
    std::vector<Mat1> mat1;                     // parallel to mat
    engine::Ref<engine::DeformableMesh> Blend;  // the clay: two material slots, shape 0
    int blendCounter = 0;                       // 0..100; 101 once the squeeze is over
    engine::Ref<engine::Entity> mainButton;     // shown at the pick, gone at the first press
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    bool isPressed = false;  // the hold is on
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
    int mainMat = 0;                           // variant in play
    std::vector<engine::MaterialRef> tempArr;  // working copy of the clay's materials
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;
    engine::Ref<engine::SoundSource> claySfx;  // while the hold lasts
    int counter = 0;                           // press events since the last release

    void start() override;
    void update() override;

    void SetMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void OnPress();
    void OnRelease();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    int variants() const;
};

// On a UI element bound to its OnPress and OnRelease: passes presses on to the handler from
// the pick (before it the clay must not move) until the squeeze is over, and every release.
// While a squeeze is let go halfway it shows `hint`, which asks for the finger again.
class ClayPressScript : public engine::Behaviour {
public:
    engine::Ref<ClaySceneHandler> h;
    engine::Ref<engine::Entity> hint;

    void update() override;
    void OnPress();
    void OnRelease();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
