// HydraulicSceneHandler: scene "8". A hydraulic press slides in above an object drawn at random
// from the scene's list. The player says whether the press will crush it ("Yes" or "No", their
// sides drawn at random), then presses the press button: the press rises and slams down, the
// camera (Shake) trembles, and either the object falls to pieces or the press does. The answer
// is judged 4 s after the press button and the level hands off to scene "9" 3 s after that.
#pragma once

#include <string>
#include <vector>

#include "levels/objects/Shake.h"
#include "platform/core/World.h"

namespace morsela {

class HydraulicSceneHandler : public engine::Behaviour {
public:
    // One candidate: the object, hidden until drawn, with its pieces as children (for "plates",
    // grandchildren), and the right answer for it: "Yes" when the press crushes it, otherwise
    // the name of the No option.
    struct MainObject {
        engine::Ref<engine::Entity> ob;
        std::string option;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    std::vector<MainObject> mainObjects;
    int mainCounter = 0;                // the drawn object
    engine::Ref<engine::Entity> Press;  // its breaking sound on it; child 0 holds its parts
    std::string correctName;
    engine::Ref<engine::Entity> activeObject;
    engine::Ref<engine::Entity> left;   // the option in the left slot
    engine::Ref<engine::Entity> right;  // the option in the right slot
    engine::Ref<engine::Entity> Yes;    // named by its answer text, "Yes"
    engine::Ref<engine::Entity> No;
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    engine::Ref<engine::Entity> tick, tick1;
    engine::Ref<engine::Entity> cross, cross1;
    int rand = 0;  // 0: Yes left, No right; 1: the reverse
    std::string userSelected;
    engine::Ref<engine::Entity> mainButton;  // the press button
    engine::Ref<Shake> shake;                // the scene's one Shake, found at start
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;

    void start() override;

    void Randomizer();
    void SwapButtons();
    void OnColorButtonClicked(const std::string& name);
    void OnMainButtonClicked();
    void BreakObject();
    void BreakHydraulic();
    // The line a wrong answer gets: what the press did.
    std::string revealText() const { return correctName == "Yes" ? "result.breaks" : "result.holds"; }
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
