// Per-kind numbers and curves. Sizes and speeds are in world units for a unit-sized object;
// ParticleSettings::scale resizes all of them together.
#include "platform/render/ParticleStyles.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const ParticleStyle kStyles[] = {
    // count duration loop gravity drag  life        shape                 additive
    {90, 0.0f, 1.8f, 5.5f, 1.7f, 1.6f, 2.6f, SpriteShape::Square, false},     // confetti
    {40, 0.0f, 1.0f, 9.8f, 0.3f, 0.55f, 0.95f, SpriteShape::Droplet, false},  // splash
    {28, 1.2f, 0.0f, 0.0f, 1.0f, 0.45f, 0.9f, SpriteShape::Star, true},       // sparkle
    {46, 0.0f, 1.6f, 0.0f, 3.5f, 0.35f, 1.3f, SpriteShape::SoftDisc, true},   // explosion
    {60, 1.5f, 0.0f, 0.6f, 1.2f, 0.8f, 1.4f, SpriteShape::Square, true},      // glitter
    {14, 0.0f, 1.2f, -0.3f, 2.4f, 0.6f, 1.0f, SpriteShape::Puff, false},      // puff (rises)
};

float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

const ParticleStyle& particleStyle(ParticleKind kind) { return kStyles[int(kind)]; }

ParticleSprite particleSprite(ParticleKind kind, const ParticleSystem::Particle& p) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    ParticleSprite sprite{p.position, p.size + (p.endSize - p.size) * t, p.color, p.rotation, 1.0f, p.shape, p.additive};
    float fade = 1.0f - smoothStep(0.65f, 1.0f, t);
    switch (kind) {
        case ParticleKind::Confetti: sprite.flip = std::cos(p.flipPhase + p.age * p.flipSpeed); break;
        case ParticleKind::Sparkle:
            sprite.size = p.size * std::sin(3.14159265f * t);  // grows in, shrinks out
            fade = 0.6f + 0.4f * std::sin(p.twinkle + p.age * 20.0f);
            break;
        case ParticleKind::Glitter:
            sprite.flip = std::cos(p.flipPhase + p.age * p.flipSpeed);
            fade *= 0.35f + 0.65f * std::max(0.0f, std::sin(p.twinkle + p.age * 16.0f));
            break;
        case ParticleKind::Puff:
        case ParticleKind::Explosion:
            if (p.shape == SpriteShape::Puff) fade = std::pow(1.0f - t, 1.4f);
            break;
        case ParticleKind::Splash: break;
    }
    sprite.color.a *= fade;
    return sprite;
}

}  // namespace engine
