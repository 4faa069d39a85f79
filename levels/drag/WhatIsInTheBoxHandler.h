// WhatIsInTheBoxHandler: scene "15", the last level of the cycle. A box and a pop-up with two
// answers: the player taps the picture they think is inside, the box makes a quarter turn that
// shows its content, and the tap wins if it names the winning side of this visit. The question
// comes from "Box" (one after the other, wrapping), its layout at random; the answers are
// world objects found by a ray through the pointer. The hand-off goes back to scene "1".
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class WhatIsInTheBoxHandler : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::Entity> PopUp;
    engine::Ref<engine::SoundSource> tickSfx;
    engine::Ref<engine::SoundSource> popSfx;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;
    engine::Ref<engine::Entity> Hint;                       // "Tap your guess": gone once the guess is made
    engine::Ref<engine::Entity> Box;                        // turned a quarter about its local Y to open
    engine::Ref<engine::Entity> LeftBlink;                  // pulses when the right answer is tapped
    engine::Ref<engine::Entity> RightBlink;                 // pulses when the left answer is tapped
    engine::Ref<engine::Entity> LeftButton;                 // the entity named "Left"
    engine::Ref<engine::Entity> RightButton;                // the entity named "Right"
    std::vector<engine::Ref<engine::Entity>> LeftObjects;   // per question, layout 0
    std::vector<engine::Ref<engine::Entity>> RightObjects;  // per question, layout 1
    std::vector<engine::Ref<engine::Entity>> ActiveObject;  // per question, both layouts
    int rand = 0;                                           // this visit's layout
    std::string side;                                       // the winning answer: "Right" in layout 0, "Left" in layout 1
    std::string userSelected;                               // the tapped answer
    int mainCounter = 0;                                    // this visit's question

    void start() override;
    void update() override;

    void PopSound();
    void OnLeftButtonClicked();
    void OnRightButtonClicked();
    void RevealBox();
    void Check();
    void Win();
    void Lose();
    void SceneReload();
    void Randomizer();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void enableAnswers();
    // Pulses the sprites of `holder`'s children, as many as `counted` has.
    void blink(engine::Entity* counted, engine::Entity* holder);
};

}  // namespace morsela
