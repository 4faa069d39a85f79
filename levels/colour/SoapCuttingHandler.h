// SoapCuttingHandler: scene "12". One of three soap bars, in turn on successive visits, hides a
// colour in its inner mesh; the player picks one of two colours, then presses the main button,
// and a knife slides through the bar with a cutting sound. Every soap piece the knife touches
// is freed by KnifeCutter: pushed up under physics, faded out and destroyed. Two seconds after
// the knife has left the pick is judged (ColourRound.h), and two seconds after that the level
// hands off. Progress key "SoapCutting": the bar (three variants); the colour is drawn afresh
// on every visit.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class SoapCuttingHandler : public engine::Behaviour {
public:
    // A colour record: the inner mesh's material and its colour's name.
    struct MaterialsClass1 {
        engine::MaterialRef mat1;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    std::vector<MaterialsClass1> mat1;                     // parallel to `correct`
    int mainMat = 0;                                       // colour in play, drawn at start
    std::vector<engine::Ref<engine::Entity>> mainObjects;  // "Soap1", "Soap2", "Soap3", hidden at first
    int mainCounter = 0;                                   // bar in play
    engine::Ref<engine::Entity> mainButton;                // shown after the pick
    engine::Ref<engine::Entity> activeObject;              // the bar in play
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
    engine::Ref<engine::Entity> Knife;         // a trigger collider carrying KnifeCutter
    engine::Ref<engine::SoundSource> sandSfx;  // while the knife cuts
    std::vector<engine::MaterialRef> tempArr;  // the inner mesh's materials, being changed

    void start() override;

    void SwapMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void OnMainButtonClicked();
    void ColliderOn();
    void Check();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

// On the knife: frees each soap piece (tag "Idle" or "Change") that enters its trigger, once.
class KnifeCutter : public engine::Behaviour {
public:
    // The layer freed pieces move to, the one this game calls "Changed".
    static constexpr int kChangedLayer = 8;

    engine::Ref<SoapCuttingHandler> h;

    void start() override;
    void onTriggerEnter(engine::Entity& other) override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
