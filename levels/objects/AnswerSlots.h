// Small steps shared by the object-choice levels that place two answer options in a left and a
// right slot (scenes "8" and "9"). Each handler keeps its own fields and operations; these only
// spare it the plumbing.
#pragma once

#include "platform/core/World.h"

namespace morsela::objects {

// Moves `option` into `slot`, keeping its world placement, and anchors it at the slot's centre.
inline void placeInSlot(engine::Entity& option, engine::Entity& slot) {
    option.setParent(&slot, /*keepWorld=*/true);
    if (engine::UIRect* rect = option.get<engine::UIRect>()) rect->anchoredPosition = {0.0f, 0.0f};
}

// The option's own button stops taking the pointer.
inline void disableButton(engine::Entity& option) {
    if (engine::UIButton* button = option.get<engine::UIButton>()) button->interactable = false;
}

// The piece's rigid body is let go to physics (a piece without one stays as it is).
inline void release(engine::Entity* piece) {
    if (engine::RigidBody* body = piece ? piece->get<engine::RigidBody>() : nullptr) body->isKinematic = false;
}

}  // namespace morsela::objects
