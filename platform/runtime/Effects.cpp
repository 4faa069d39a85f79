/*
 * Advances procedural clips, particle bursts and sounds that start on awake, one pass per kind
 * over the live entities. A clip captures the entity's pose as its base, then every frame computes
 * an absolute pose from that base and the clock, so rounding never accumulates. Disabling the clip
 * writes the base back.
 */
#include "platform/runtime/Effects.h"

#include <cmath>

#include "platform/core/World.h"

namespace engine {

namespace {

constexpr float kTau = 6.28318530718f;

void takeBase(Entity& e, AnimationPlayer& a) {
    a.basePosition = e.localPosition;
    a.baseScale = e.localScale;
    a.baseEuler = e.localEuler();
    // Every clip yields the base pose at time zero, so starting from zero avoids a jump.
    a.time = 0.0f;
    a.hasBase = true;
}

void restoreBase(Entity& e, AnimationPlayer& a) {
    e.localPosition = a.basePosition;
    e.localScale = a.baseScale;
    e.setLocalEuler(a.baseEuler);
    // Clearing this makes the restore happen once and lets the next enable capture a fresh base.
    a.hasBase = false;
}

// Writes the pose of clip time `t` (cycles); an unknown clip leaves the entity alone.
void pose(Entity& e, const AnimationPlayer& a, float t) {
    const float amp = a.amplitude;
    const glm::vec3 base = a.basePosition;
    if (a.clip == "pulse") {
        // With amp 0.2 the scale factor runs from 1 at t = 0 to 1.2 at t = 0.5 and back.
        e.localScale = a.baseScale * (1.0f + amp * 0.5f * (1.0f - std::cos(kTau * t)));
    } else if (a.clip == "bob") {
        e.localPosition.y = base.y + amp * std::sin(kTau * t);
    } else if (a.clip == "float") {
        e.localPosition.y = base.y + amp * std::sin(kTau * t);
        e.localPosition.x = base.x + 0.5f * amp * std::sin(0.5f * kTau * t);
    } else if (a.clip == "shake") {
        e.localPosition.x = base.x + amp * std::sin(kTau * 3.0f * t);
        e.localPosition.y = base.y + 0.5f * amp * std::sin(kTau * 5.0f * t);
    } else if (a.clip == "spin") {
        // UI elements turn in the screen's plane; world objects about their upright axis.
        glm::vec3 euler = a.baseEuler;
        float& axis = e.get<UIRect>() ? euler.z : euler.y;
        // Only the fraction of the cycle counts: t = 2.25 gives 90 degrees, and t = -0.25 gives
        // 270 because floor rounds down.
        axis += 360.0f * (t - std::floor(t));
        e.setLocalEuler(euler);
    } else if (a.clip == "wobble") {
        glm::vec3 euler = a.baseEuler;
        euler.z += amp * std::sin(kTau * t);
        e.setLocalEuler(euler);
    }
}

void advanceAnimation(Entity& e, AnimationPlayer& a, float dt) {
    if (!a.enabled) {
        if (a.hasBase) restoreBase(e, a);
        return;
    }
    if (!a.hasBase) takeBase(e, a);
    a.time += dt * a.speed;
    pose(e, a, a.time);
}

void advanceParticles(ParticleEffect& p, float dt) {
    // The play count limits the automatic start to an effect that has not played yet.
    if (p.playOnAwake && p.plays == 0) p.play();
    if (!p.playing) return;
    p.elapsed += dt;
    if (p.elapsed >= p.duration) p.playing = false;
}

}  // namespace

void advanceEffects(World& world, float dt) {
    // Each effect touches only its own entity, so the kinds can go one after the other.
    for (EntityId id : world.liveWith(ComponentKind::AnimationPlayer))
        if (Entity* e = world.get(id)) advanceAnimation(*e, *e->get<AnimationPlayer>(), dt);
    for (EntityId id : world.liveWith(ComponentKind::ParticleEffect))
        if (Entity* e = world.get(id)) advanceParticles(*e->get<ParticleEffect>(), dt);
    for (EntityId id : world.liveWith(ComponentKind::SoundSource)) {
        Entity* e = world.get(id);
        SoundSource* s = e ? e->get<SoundSource>() : nullptr;
        if (s && s->playOnAwake && !s->awoken) {
            // Marked before playing, so later frames skip this source.
            s->awoken = true;
            s->play();
        }
    }
}

}  // namespace engine
