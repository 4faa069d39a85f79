// BlendBurst: a burst of particles (and its entity's sound, if it has one) the moment a
// deformable mesh's blend weight reaches `atWeight` — the splash as an object bursts open. With
// `tintFrom` set, the particles take the colour of that renderer's first material as it is then,
// so a burst shows the colour a level has put into its object.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class BlendBurst : public engine::Behaviour {
public:
    engine::Ref<engine::DeformableMesh> source;
    float atWeight = 50.0f;
    engine::Ref<engine::MeshRenderer> tintFrom;

    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    bool done = false;
};

}  // namespace morsela
