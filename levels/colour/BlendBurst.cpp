/*
 * Polls a mesh's blend weight each frame and fires one burst and one sound when it reaches the
 * threshold.
 */
#include "levels/colour/BlendBurst.h"

namespace morsela {

using namespace engine;

void BlendBurst::update() {
    // Once set, `done` holds for good: a weight that falls and rises again fires nothing more.
    if (done || !source || source->blendWeight < atWeight) return;
    done = true;
    ParticleEffect* burst = entity().get<ParticleEffect>();
    if (burst) {
        const MeshRenderer* look = tintFrom.get();
        // The colour is set before play() so that the burst starts with it; alpha is forced to 1
        // whatever the material's own.
        if (look && !look->materials.empty() && look->materials[0])
            burst->setStartColor(glm::vec4(glm::vec3(look->materials[0]->color), 1.0f));
        burst->play();
    }
    if (SoundSource* sound = entity().get<SoundSource>()) sound->play();
}

const BehaviourType& BlendBurst::Type() {
    static const auto type =
        BehaviourType::make<BlendBurst>("BlendBurst",
                                        {field("source", &BlendBurst::source), field("atWeight", &BlendBurst::atWeight),
                                         field("tintFrom", &BlendBurst::tintFrom)},
                                        {});
    return type;
}

}  // namespace morsela
