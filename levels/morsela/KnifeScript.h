// KnifeScript: the knife of the knife variant of scene "1". While the cut button is held it
// moves the knife through the object the way the object root's name says (the routines
// below), always inside a box given in its parent's local units. Once through, it hands the
// rest of the opening to MorselaSceneHandler, lets the knife slide off to the side and
// removes itself; the knife stays in the scene.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class MorselaSceneHandler;

class KnifeScript : public engine::Behaviour {
public:
    float speed = 1.0f;  // local units per second
    float xMin = 0.0f, xMax = 0.0f;
    float yMin = 0.0f, yMax = 0.0f;  // yMin is also where the downward cut ends
    float zMin = 0.0f, zMax = 0.0f;  // zMin is also where the "Lays" cut ends

    void start() override;
    void update() override;

    // One knife step each, run every frame the button is held, chosen by the object's name.
    void Lays();
    void Cake();
    void Pringles();
    void Burger();
    void TissueRoll();
    void Bag();
    void Chilli();
    void Football();
    void Fridge();
    void Sofa();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    // Down along the knife's own -y; the end of the cut at yMin.
    void cutDown();
    // The knife is through: the object finishes opening, the knife slides away.
    void through();

    int counter = 0;  // knife steps taken
    engine::Ref<MorselaSceneHandler> h;
    engine::EntityId routineFor;               // the object root `routine` was picked for
    void (KnifeScript::*routine)() = nullptr;  // its knife step, or none for an unknown name
};

}  // namespace morsela
