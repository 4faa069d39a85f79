// HoneyBallHandler: scene "11". The player picks one of two colours; then the honey balls
// become touchable and the player sweeps over them with the pointer held. Each ball taken
// sounds, shrinks away, lights its mark on the board (the entity named "Board") and sends its
// coloured blob jumping to its place while the blob squashes; once as many balls are taken as
// there are blobs, the pick is judged (ColourRound.h). No progress key: the colour is drawn on
// every visit. A can knocked off its crate ends the play as a loss instead (DestroyCan).
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class HoneyBallHandler : public engine::Behaviour {
public:
    // A colour record: the blobs' material and its colour's name.
    struct MaterialsClass1 {
        engine::MaterialRef mat1;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    std::vector<engine::Ref<engine::Entity>> BlendPos;  // where Blend[i] jumps to
    std::vector<engine::Ref<engine::Entity>> Blend;     // the coloured blobs
    std::vector<engine::Ref<engine::Entity>> Balls;     // tag "Ball", named "0", "1", ...
    int counter = 0;                                    // index of the ball taken last
    std::vector<MaterialsClass1> mat1;                  // parallel to `correct`
    int mainMat = 0;                                    // colour in play, drawn at start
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
    int counter2 = 0;  // balls taken; limit + 1 once judged
    int limit = 0;     // the number of blobs

    void start() override;
    void update() override;

    void SetMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void ColliderOn();
    engine::Routine PlayAnimation(engine::Ref<engine::Entity> o, int c);
    void MoveBlend(int c);
    void Check();
    void Win();
    void Lose();
    void CanFell();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
