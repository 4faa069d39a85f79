// MorselaSceneHandlerNew: the press-and-hold variant of the cake-or-fake round in scene "1".
// The player says "Cake" or "Fake", then holds the cut button; every physics step it is held
// the object's split grows by `multiplier` and the knife closes along with it, until the
// object is cut through and its inside gives the answer. Its hand-off reloads scene "1" for
// the knife variant.
//
// Each object root in `mainObjects` holds two candidates (child 0 and child 1, tagged "Cake"
// or "Fake", each with its split mesh on its own child 0) and the knife as child 2 (a
// deformable mesh with MaxValue).
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class MorselaSceneHandlerNew : public engine::Behaviour {
public:
    engine::Ref<engine::Entity> Plane;  // behind the object; its wall alternates between rounds
    engine::MaterialRef Wall;           // for an even round
    engine::MaterialRef Wall1;          // for an odd round
    engine::Ref<engine::Entity> Knife;  // child 2 of the object root played
    engine::Ref<engine::SoundSource> cutSfx;
    std::string selected;                            // "Cake" or "Fake"
    engine::Ref<engine::ParticleEffect> confettiFx;  // with its own sound source
    engine::Ref<engine::SoundSource> loseFx;
    engine::Ref<engine::Entity> Button;  // the cut button
    engine::Ref<engine::Entity> CakeButton;
    engine::Ref<engine::Entity> FakeButton;
    std::vector<engine::Ref<engine::Entity>> mainObjects;
    engine::Ref<engine::Entity> parent;  // the object root played
    engine::Ref<engine::Entity> temp;    // the candidate revealed
    engine::Ref<engine::Entity> tick;
    engine::Ref<engine::Entity> cross;
    engine::Ref<engine::Entity> tempButton;
    bool isPressed = false;
    float blendValue = 1.0f;  // knife weight per unit of object weight
    float multiplier = 1.0f;  // object weight per physics step held

    void start() override;
    void fixedUpdate() override;

    void OnCakeButtonClicked();
    void OnFakeButtonClicked();
    void OnPress();
    void OnRelease();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    int mainCounter = 0;                        // index into mainObjects; progress key "morselaNew"
    engine::Ref<engine::DeformableMesh> blend;  // the revealed candidate's split
    engine::Ref<engine::DeformableMesh> knife;
    float knifeMax = 100.0f;  // the knife's MaxValue: its weight once fully closed
    int rand = 0;
};

}  // namespace morsela
