// RopeSceneHandler: scene "14", the rope level, a prize pull that always pays out. Three plates
// each show a random object and a number; three cords hang in front of them. Whichever cord
// the player picks and pulls (StringDrag), the plate drawn when the level was created comes
// forward, its object jumps to the prize spot and the plate's number is taken off the lose
// count (GameManager::LostDecrement). The plate is never the one of the previous visit
// ("Random"). No win or loss is reported; the hand-off goes to "15".
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace morsela {

class RopeSceneHandler : public engine::Behaviour {
public:
    int t1c = 0, t2c = 0, t3c = 0;  // the plates' numbers
    engine::Ref<engine::TextLabel> t1, t2, t3;
    engine::Ref<engine::UIImage> bg;                     // faded in as the prize arrives
    engine::Ref<engine::Entity> finalPos;                // the prize spot; spins at the end
    engine::Ref<engine::Entity> origin;                  // where the chosen plate is pulled to (plate space)
    std::vector<engine::Ref<engine::Entity>> positions;  // per plate, the holder of its nine candidates
    std::vector<engine::Ref<engine::Entity>> ropes;      // "Rope1".."Rope3", each with a StringDrag
    std::vector<engine::Ref<engine::Entity>> plates;
    engine::Ref<engine::Entity> selectedObject;   // the picked cord's mesh
    int rand1 = 0;                                // the plate that comes up
    int object1 = 0, object2 = 0, object3 = 0;    // the candidate shown on each plate
    engine::Ref<engine::Entity> objectToPull;     // plates[rand1]
    engine::Ref<engine::Entity> ropeScale;        // its own rope (child 0)
    engine::Ref<engine::Entity> platePos;         // its moving part (child 1)
    engine::Ref<engine::Entity> gift;             // the prize on it
    engine::Ref<engine::ParticleEffect> finalFx;  // with a sound on its entity
    engine::Ref<engine::SoundSource> clickSfx;
    bool firstClick = false;
    int loseDec = 0;  // the chosen plate's number

    void onCreate() override;
    void start() override;
    void update() override;

    void Complete();
    void Randomizer();
    void RandomizerLostDecrement();
    void RandomObjectsInPlates();
    void RandomPos1();
    void RandomPos2();
    void RandomPos3();
    engine::Routine ReloadScene();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    // The cord `k` picked by a tap, if the tap hit it and it may still be picked.
    bool pick(engine::Entity& hit, int k, int other1, int other2);
};

}  // namespace morsela
