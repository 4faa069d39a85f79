// PopItHandler: scene "9". A pop-it toy (the next of four in the stored cycle "PopIt") flies in
// and tilts towards the player, and two answers grow in: glitter or chocolate inside its
// bubbles? Once answered, the bubbles pop under the held pointer, each with a burst, a pop at a
// random pitch and a press-in, and each lets out a glitter burst or a falling piece of
// chocolate, by the hidden answer. The last bubble brings the verdict, and 3 s later the level
// hands off to scene "10".
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class PopItHandler : public engine::Behaviour {
public:
    // Per toy, the chocolate piece (kinematic until dropped) and the carrier of the glitter burst.
    engine::Ref<engine::Entity> choco1, glitter1;          // "SquarePopIt"
    engine::Ref<engine::Entity> choco2, glitter2;          // "HoneyBee"
    engine::Ref<engine::Entity> choco3, glitter3;          // "IcePop"
    engine::Ref<engine::Entity> choco4, glitter4;          // "SimpleDimple"
    std::vector<engine::Ref<engine::Entity>> mainObjects;  // the toys, in cycle order
    engine::Ref<engine::ParticleEffect> Fx;                // template of the pop burst
    int mainCounter = 0;                                   // this play's toy
    std::string correctName;                               // "Glitter" or "Chocolate"
    engine::Ref<engine::Entity> activeObject;
    engine::Ref<engine::Entity> left;         // the option in the left slot
    engine::Ref<engine::Entity> right;        // the option in the right slot
    engine::Ref<engine::Entity> BlendParent;  // the toy's child 0: the bubbles, each named "Blend"
    engine::Ref<engine::Entity> Yes;          // option entities, named by their answer text
    engine::Ref<engine::Entity> No;
    engine::Ref<engine::Entity> LeftButton, RightButton;
    engine::Ref<engine::Entity> tick, tick1;
    engine::Ref<engine::Entity> cross, cross1;
    int rand = 0;        // 0: Yes left, No right; 1: the reverse
    int randObject = 0;  // 0 glitter, 1 chocolate
    std::string userSelected;
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    engine::Ref<engine::Entity> chocolate;          // this toy's chocolate template
    engine::Ref<engine::ParticleEffect> glitterFx;  // this toy's glitter burst
    int counter = 0;                                // bubbles popped
    int limit = 0;                                  // bubbles in all: BlendParent's child count
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;

    void start() override;
    void update() override;

    void RandomObjects();
    void Randomizer();
    void SwapButtons();
    void OnColorButtonClicked(const std::string& name);
    void GlitterPlay(engine::Entity& pos);
    void ChocolatePlay(engine::Entity& pos);
    engine::Routine PlayBlend(engine::Ref<engine::Entity> o);
    // The line a wrong answer gets: what was inside.
    std::string revealText() const { return correctName == "Glitter" ? "result.was_glitter" : "result.was_choco"; }
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    engine::Entity* spawn(engine::Entity& original);
    void pop(engine::Entity& bubble);
};

}  // namespace morsela
