// ScatterScript: makes a break read as one. On an object whose pieces a level lets go to physics
// (the press of scene "8" and the objects under it), it takes each piece the moment it is let
// go, flattens it towards the ground (a crushed piece fits under the press that crushed it),
// throws it away from the object's centre with a spin, and plays the object's burst once.
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace morsela {

class ScatterScript : public engine::Behaviour {
public:
    int depth = 1;                              // the pieces are children (1) or grandchildren (2) of the entity
    glm::vec3 centre{0.0f};                     // where the pieces fly from, in the entity's own space
    float speed = 3.0f;                         // units a second, outwards
    float lift = 2.0f;                          // units a second, upwards
    float spin = 6.0f;                          // radians a second at most, about a random axis
    float squash = 1.0f;                        // a piece's height, and its height above `ground`, times this
    float ground = 0.0f;                        // world height the pieces are flattened towards
    engine::Ref<engine::ParticleEffect> burst;  // played with the first piece let go

    void fixedUpdate() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void collect(engine::Entity& e, int level, std::vector<engine::Entity*>& out) const;
    std::vector<engine::EntityId> thrown_;
    std::vector<engine::Entity*> pieces_;  // this step's walk of the pieces, kept for its storage
};

}  // namespace morsela
