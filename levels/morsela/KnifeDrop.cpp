/*
 * Sets the knife's position each frame from its starting place and its mesh's blend weight, so
 * nothing adds up between frames: drop 2 at weight 50 gives 1 unit.
 */
#include "levels/morsela/KnifeDrop.h"

namespace morsela {

using namespace engine;

const BehaviourType& KnifeDrop::Type() {
    static const auto type = BehaviourType::make<KnifeDrop>("KnifeDrop", {field("drop", &KnifeDrop::drop)}, {});
    return type;
}

void KnifeDrop::start() { rest = entity().localPosition; }

void KnifeDrop::update() {
    const DeformableMesh* weight = entity().get<DeformableMesh>();
    if (!weight) return;
    entity().localPosition = rest - glm::vec3(0.0f, drop * weight->blendWeight / 100.0f, 0.0f);
}

}  // namespace morsela
