// Effects: the clocks of procedural animation clips and particle bursts, advanced by the frame
// loop on every backend (headless too), so game code reads the same poses and the same
// `ParticleEffect::playing` whether or not anything is drawn.
//
//   advanceEffects(world, dt);   // once a frame, after the tweens
//
// Animation clips (AnimationPlayer), with `t` the clip time in cycles (time += dt * speed):
//   pulse   scale    base * (1 + amplitude * (1 - cos 2πt) / 2)     amplitude: scale fraction
//   bob     position y + amplitude * sin 2πt                         amplitude: units
//   float   position y + amplitude * sin 2πt, x + amplitude/2 * sin πt (a slow sway)
//   shake   position x + amplitude * sin 2π·3t, y + amplitude/2 * sin 2π·5t
//   spin    a whole turn per cycle, about y (about z for UI elements)   amplitude unused
//   wobble  rotation z + amplitude * sin 2πt                         amplitude: degrees
// A clip plays around the pose it found when it started (or was enabled again). Disabling it
// puts that pose back at the next frame, so a button that stops pulsing rests at its own size.
// Only the channels a clip moves are written; the others stay free for tweens and game code.
// UI elements move by their local position too (reference units), which offsets them from
// where their anchors put them.
//
// Particle effects: a burst that plays counts `elapsed` up, and ends (`playing` false) once it
// reaches `duration`. `playOnAwake` starts a burst, or a sound source, the first frame its entity is active.
#pragma once

namespace engine {

class World;

void advanceEffects(World& world, float dt);

}  // namespace engine
