// DestroyCan: ends a play as a loss when a can (an entity named "cane") hits the entity it is
// on (one with a collider): the loss is counted at once and 2 s later the level hands off to
// scene "12", as the scene-11 slot of the level chain does. The can is renamed " " once
// counted, so its bounces count no more. It has no set-up of its own: the scene's level
// controller reports the scene to GameManager. The fall is told to `level` (the level's
// controller, optional) as the message "CanFell", so that the level can show what happened.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class DestroyCan : public engine::Behaviour {
public:
    void onCollisionEnter(engine::Entity& other) override;
    engine::Routine SceneReload();

    engine::Ref<engine::Entity> level;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
