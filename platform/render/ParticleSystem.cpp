// ParticleSystem: emission, a seeded generator of our own (so every platform draws the same
// numbers) and a plain Euler step with drag, which is all these short effects need.
#include "platform/render/ParticleStyles.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Runs one particle effect on the CPU, from birth to removal. play() reseeds the generator,
// empties the live list and either emits a burst at once or opens a timed stretch of emission;
// nothing appears before it is called. Each update() then moves and ages the live particles, drops
// the expired and only afterwards emits, so a newborn is first shown unmoved at age 0. The style
// table gives counts, timing and forces, while emit() holds each kind's launch pattern. Random
// draws share one state, so adding or reordering a draw changes what follows.
constexpr float kTau = 6.28318531f;

// emit() scales its random index for exactly six entries; adding or removing one means changing
// that factor too.
const glm::vec4 kConfettiPalette[] = {
    {1.00f, 0.35f, 0.37f, 1}, {1.00f, 0.78f, 0.24f, 1}, {0.23f, 0.82f, 0.44f, 1},
    {0.24f, 0.65f, 1.00f, 1}, {0.71f, 0.48f, 1.00f, 1}, {1.00f, 0.54f, 0.85f, 1},
};

// Confetti falls through to white, which never shows: without a start colour emit() picks from the
// palette instead.
glm::vec4 defaultColor(ParticleKind kind) {
    switch (kind) {
        case ParticleKind::Splash: return {0.55f, 0.82f, 1.0f, 0.9f};
        case ParticleKind::Sparkle: return {1.0f, 0.95f, 0.72f, 1.0f};
        case ParticleKind::Explosion: return {1.0f, 0.72f, 0.28f, 1.0f};
        case ParticleKind::Glitter: return {1.0f, 0.86f, 0.45f, 1.0f};
        case ParticleKind::Puff: return {1.0f, 1.0f, 1.0f, 0.85f};
        case ParticleKind::Confetti: break;
    }
    return {1, 1, 1, 1};
}

}  // namespace

ParticleSystem::ParticleSystem(const ParticleSettings& settings) : config(settings) {
    assert(settings.scale > 0.0f && "ParticleSettings::scale must be positive");
}

float ParticleSystem::random01() {
    // splitmix64: tiny, fast and the same everywhere, unlike the std distributions.
    std::uint64_t z = (rngState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1.0 is
    // never returned.
    return float(z >> 40) / float(1 << 24);
}

void ParticleSystem::play() {
    const ParticleStyle& style = particleStyle(config.kind);
    rngState = 0x5eed0000ull ^ (std::uint64_t(config.seed) << 1);
    live.clear();
    emitting = true;
    emitCarry = 0.0f;
    if (style.duration > 0.0f) {
        emitTime = style.duration;
    } else {
        emit(config.count > 0 ? config.count : style.count);
        emitTime = style.loopPeriod;
        // A single burst ends emission right here; isPlaying() stays true through its live
        // particles.
        emitting = config.looping;
    }
}

void ParticleSystem::stop() { emitting = false; }

bool ParticleSystem::isPlaying() const { return emitting || !live.empty(); }

// Only emit() reads the origin, so particles already in flight keep their paths.
void ParticleSystem::setOrigin(const glm::vec3& origin) { config.origin = origin; }

const ParticleSettings& ParticleSystem::settings() const { return config; }

std::size_t ParticleSystem::liveCount() const { return live.size(); }

void ParticleSystem::update(float dt) {
    assert(dt >= 0.0f && "ParticleSystem::update needs a non-negative time step");
    const ParticleStyle& style = particleStyle(config.kind);
    const float gravity = style.gravity * config.scale;
    // Clamped so that a long step stops a particle instead of reversing it: drag 3 with dt 0.5
    // would give -0.5.
    const float keep = std::max(0.0f, 1.0f - style.drag * dt);
    for (Particle& p : live) {
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        p.age += dt;
    }
    // remove_if keeps the survivors in birth order, which is also the order appendSprites() hands
    // them out.
    live.erase(std::remove_if(live.begin(), live.end(), [](const Particle& p) { return p.age >= p.lifetime; }), live.end());

    if (!emitting) return;
    const int count = config.count > 0 ? config.count : style.count;
    if (style.duration > 0.0f) {
        // Spreads count over the duration and carries the fraction: 30 over 2 s at dt 0.05 owes
        // 0.75, so the first step emits none and the second emits one, keeping 0.5.
        emitCarry += float(count) / style.duration * dt;
        const int due = int(emitCarry);
        emitCarry -= float(due);
        emit(due);
        emitTime -= dt;
        if (emitTime <= 0.0f) {
            if (config.looping) emitTime += style.duration;
            else emitting = false;
        }
    } else {
        emitTime -= dt;
        if (emitTime <= 0.0f) {
            emit(count);
            // Adding the period keeps the overshoot, so the rhythm doesn't drift. One update fires
            // one burst at most; after a long step the timer stays negative and the next updates
            // catch up.
            emitTime += style.loopPeriod;
        }
    }
}

void ParticleSystem::emit(int count) {
    const ParticleStyle& style = particleStyle(config.kind);
    const float s = config.scale;
    const glm::vec4 tint = config.startColor.value_or(defaultColor(config.kind));
    for (int i = 0; i < count; ++i) {
        Particle p{};
        const float angle = kTau * random01();
        const glm::vec3 around(std::cos(angle), 0.0f, std::sin(angle));
        // A direction in the unit sphere, for radial bursts.
        const float upness = 2.0f * random01() - 1.0f;
        // Uniform height plus uniform angle spreads directions evenly over the sphere's surface;
        // the square root keeps the length at 1.
        const glm::vec3 sphere = around * std::sqrt(1.0f - upness * upness) + glm::vec3(0, upness, 0);
        p.position = config.origin;
        p.lifetime = style.lifeMin + (style.lifeMax - style.lifeMin) * random01();
        p.rotation = kTau * random01();
        p.spin = (random01() - 0.5f) * 8.0f;
        p.flipPhase = kTau * random01();
        p.flipSpeed = 5.0f + 9.0f * random01();
        p.twinkle = kTau * random01();
        p.shape = style.shape;
        p.additive = style.additive;
        p.color = tint;
        switch (config.kind) {
            case ParticleKind::Confetti: {
                const float speed = 3.2f + 2.8f * random01();
                const float lean = 0.9f * random01();  // radians away from straight up
                // Sine and cosine of the lean keep this a unit direction, inside a cone of about
                // 52 degrees round the vertical.
                p.velocity = (around * std::sin(lean) + glm::vec3(0, std::cos(lean), 0)) * speed;
                p.size = p.endSize = 0.1f + 0.06f * random01();
                // 5.999 keeps the index at 5 or below. Both branches draw one number, so setting a
                // tint leaves the random sequence unchanged.
                if (!config.startColor) p.color = kConfettiPalette[int(random01() * 5.999f)];
                else p.color = glm::vec4(glm::vec3(tint) * (0.8f + 0.3f * random01()), tint.a);
                break;
            }
            case ParticleKind::Splash:
                p.velocity = around * (0.8f + 1.4f * random01()) + glm::vec3(0, 2.4f + 2.0f * random01(), 0);
                p.size = 0.06f + 0.05f * random01();
                p.endSize = p.size * 0.5f;
                break;
            case ParticleKind::Sparkle:
                // The cube root fills the ball evenly instead of crowding its centre: a draw of
                // 0.125 lands at half the radius. Scale is applied here because the shared scaling
                // below leaves position alone.
                p.position += sphere * (0.6f * std::cbrt(random01())) * s;
                p.velocity = glm::vec3(0, 0.25f, 0);
                p.size = p.endSize = 0.14f + 0.12f * random01();
                break;
            case ParticleKind::Explosion:
                // The index restarts with each call, so a burst of 7 makes puffs at 2 and 5, and
                // one under three makes none.
                if (i % 3 == 2) {  // every third particle is a smoke puff, the rest hot sparks
                    p.velocity = sphere * (0.8f + 1.4f * random01());
                    p.size = 0.3f;
                    p.endSize = 0.75f + 0.2f * random01();
                    p.shape = SpriteShape::Puff;
                    p.additive = false;
                    // Smoke keeps this grey even when a start colour is set; only the sparks take
                    // the tint.
                    p.color = glm::vec4(0.86f, 0.83f, 0.8f, 0.75f);
                } else {
                    p.velocity = sphere * (5.0f + 4.0f * random01());
                    p.size = 0.1f + 0.05f * random01();
                    p.endSize = 0.02f;
                    p.lifetime *= 0.5f;
                }
                break;
            case ParticleKind::Glitter:
                p.position += sphere * (0.5f * std::cbrt(random01())) * s;
                // Same direction as the offset, so the cloud slowly swells from its centre.
                p.velocity = sphere * 0.3f;
                p.size = p.endSize = 0.04f + 0.035f * random01();
                p.color = glm::vec4(glm::vec3(tint) * (0.85f + 0.25f * random01()), tint.a);
                break;
            case ParticleKind::Puff:
                p.velocity = around * (0.6f + 0.6f * random01()) + glm::vec3(0, 0.3f * random01(), 0);
                p.size = 0.22f + 0.08f * random01();
                p.endSize = 0.55f + 0.15f * random01();
                break;
        }
        // The cases above work at scale 1; update() scales gravity by the same factor, so the
        // whole motion grows in proportion.
        p.velocity *= s;
        p.size *= s;
        p.endSize *= s;
        live.push_back(p);
    }
}

void ParticleSystem::appendSprites(std::vector<ParticleSprite>* out) const {
    assert(out && "appendSprites needs a vector to fill");
    // Appends without clearing, so several systems can fill one vector.
    for (const Particle& p : live) out->push_back(particleSprite(config.kind, p));
}

}  // namespace engine
