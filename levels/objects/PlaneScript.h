// PlaneScript: on the floor of scene "5". Every ball of the balloon's cluster (each body named
// "Balls") that lands on it clacks, at a new random pitch each time.
#pragma once

#include "levels/objects/BalloonSceneHandler.h"

namespace morsela {

class PlaneScript : public engine::Behaviour {
public:
    engine::Ref<BalloonSceneHandler> h;  // the scene's one handler, found at start

    void start() override;
    void onCollisionEnter(engine::Entity& other) override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
