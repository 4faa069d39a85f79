// Morsela: scene "1" holds two variants of the cake-or-fake round, each under its own root;
// this shows the one that "New" names (0: press and hold, 1: the knife) and leaves the other
// hidden. The handler on the shown root then starts the round.
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace morsela {

class Morsela : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Entity>> mainObjects;  // 0: MorselaSceneHandlerNew's root, 1: MorselaSceneHandler's
    engine::Ref<engine::Entity> activeObject;

    void start() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    int mainCounter = 0;  // the value read from "New"
};

}  // namespace morsela
