/*
 * Looks up the parent's mesh and its own afresh on every update, so when the parent or either mesh
 * is absent the child's weight simply stays as it was.
 */
#include "levels/colour/ParentBlendFollower.h"

namespace morsela {

using namespace engine;

void ParentBlendFollower::update() {
    const Entity* parent = entity().parent();
    const DeformableMesh* source = parent ? parent->get<DeformableMesh>() : nullptr;
    DeformableMesh* own = entity().get<DeformableMesh>();
    if (source && own) own->blendWeight = source->blendWeight;
}

const BehaviourType& ParentBlendFollower::Type() {
    static const auto type = BehaviourType::make<ParentBlendFollower>("ParentBlendFollower", {}, {});
    return type;
}

}  // namespace morsela
