// How each particle kind looks and moves: the numbers behind ParticleSystem.
#pragma once

#include "platform/render/Render.h"

namespace engine {

struct ParticleStyle {
    int count;               // per burst, or per second of emission for continuous kinds
    float duration;          // seconds of continuous emission; 0 = one burst at play()
    float loopPeriod;        // seconds between bursts when looping
    float gravity;           // units per second squared, downwards
    float drag;              // fraction of velocity lost per second
    float lifeMin, lifeMax;  // seconds
    SpriteShape shape;
    bool additive;
};

const ParticleStyle& particleStyle(ParticleKind kind);

// The sprite a particle shows at its age: size and fade curves per kind.
ParticleSprite particleSprite(ParticleKind kind, const ParticleSystem::Particle& particle);

}  // namespace engine
