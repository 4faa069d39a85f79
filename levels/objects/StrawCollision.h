// StrawCollision: on the straw of scene "2". Whatever enters the straw's trigger volume counts
// as a catch for the level's CatchTheGlassHandler; it is read when the drop lands.
#pragma once

#include "levels/objects/CatchTheGlassHandler.h"

namespace morsela {

class StrawCollision : public engine::Behaviour {
public:
    engine::Ref<CatchTheGlassHandler> h;  // the scene's one handler, found at start

    void start() override;
    void onTriggerEnter(engine::Entity& other) override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
