// MorselaSceneHandler: the knife variant of the cake-or-fake round in scene "1". The player
// says "Cake" or "Fake", then holds the cut button: the knife (KnifeScript) moves through the
// object while the object opens, though by holding alone never past 80; once the knife is
// through, the opening completes by itself and the revealed candidate's tag gives the answer.
// Works in frames. Its hand-off goes on to scene "2".
//
// Each object root in `mainObjects` is named after its knife routine ("Lays" ... "Sofa") and
// holds two candidates (child 0 and child 1, tagged "Cake" or "Fake", each with its split mesh
// on its own child 0) and, further on, its knife.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class MorselaSceneHandler : public engine::Behaviour {
public:
    engine::Ref<engine::SoundSource> cutSfx;
    std::string selected;                            // "Cake" or "Fake"
    engine::Ref<engine::ParticleEffect> confettiFx;  // with its own sound source
    engine::Ref<engine::SoundSource> loseFx;
    engine::Ref<engine::Entity> Button;  // the cut button
    engine::Ref<engine::Entity> CakeButton;
    engine::Ref<engine::Entity> FakeButton;
    std::vector<engine::Ref<engine::Entity>> mainObjects;
    engine::Ref<engine::Entity> parent;  // the object root played
    engine::Ref<engine::Entity> blend;   // child 0 of temp, with the split mesh
    engine::Ref<engine::Entity> temp;    // the candidate revealed
    engine::Ref<engine::Entity> tick;
    engine::Ref<engine::Entity> cross;
    engine::Ref<engine::Entity> tempButton;
    bool isPressed = false;
    float blendCounter = 0.0f;  // the object's opening, applied every frame; whole values only

    void start() override;
    void update() override;

    void OnCakeButtonClicked();
    void OnFakeButtonClicked();
    void OnPress();
    void OnRelease();
    void StartBlend();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    friend class KnifeScript;

    int mainCounter = 0;  // index into mainObjects; progress key "morsela"
    int rand = 0;
    bool rotate = false;  // the knife is through: the opening completes by itself
};

}  // namespace morsela
