// Renderer: one offscreen 540x960 frame (argument: MSAA samples) of 200 lit, shadowed objects (a fifth of them
// transparent, a third deformed) plus a confetti burst, drawn and finished on the GPU.
#include "platform/render/Render.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// The frame keeps the raw confetti pointer, so the particle system must outlive every draw of it.
engine::RenderFrame benchFrame(const engine::ParticleSystem* confetti) {
    using namespace engine;
    RenderFrame frame;
    frame.viewport = {0, 0, 540, 960};
    frame.camera.view = glm::lookAt(glm::vec3(0, 9, 16), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    frame.camera.projection = glm::perspective(glm::radians(40.0f), 540.0f / 960.0f, 0.1f, 100.0f);
    frame.shadows.floorY = 0.0f;
    MeshDraw floor;
    floor.mesh = {MeshShape::Plane};
    floor.model = glm::scale(glm::mat4(1.0f), glm::vec3(40, 1, 40));
    frame.meshes.push_back(floor);
    const MeshShape shapes[] = {MeshShape::Cube, MeshShape::RoundedBox, MeshShape::Sphere, MeshShape::Cylinder,
                                MeshShape::Cone, MeshShape::Capsule,    MeshShape::Torus};
    const Deformation deformations[] = {Deformation::Squash, Deformation::Bend, Deformation::Split};
    // 199 things and the floor make 200 meshes. Columns repeat every 14 and rows advance with i /
    // 14: the last, i = 198, has x = 2 - 6.5 = -4.5 and z = 14 - 7 = 7, before the 0.9 spacing.
    for (int i = 0; i < 199; ++i) {
        MeshDraw draw;
        draw.mesh = {shapes[i % 7]};
        const float x = float(i % 14) - 6.5f, z = float(i / 14) - 7.0f;
        // Read right to left: a thing is scaled in its own axes, turned about its upright axis,
        // then moved, so the turn never swings it off its grid place.
        draw.model =
            glm::rotate(glm::translate(glm::mat4(1.0f), {x * 0.9f, 0.4f, z * 0.9f}), 0.3f * float(i), glm::vec3(0, 1, 0));
        draw.model = glm::scale(draw.model, glm::vec3(0.7f, 0.8f, 0.7f));
        draw.material.color = {0.3f + 0.05f * float(i % 14), 0.5f, 0.9f - 0.04f * float(i % 14), i % 5 == 0 ? 0.6f : 1.0f};
        if (i % 3 == 0) {
            // Dividing by 3 first matters: i is a multiple of 3 here, so i % 3 would pick Squash
            // each time. For i = 102, 34 % 3 = 1 gives Bend, with weight 2.
            draw.deformation = deformations[(i / 3) % 3];
            draw.blendWeight = float(i % 100);
        }
        draw.castsShadow = true;
        frame.meshes.push_back(draw);
    }
    frame.particles = {confetti};
    return frame;
}

void BM_RenderFrame200Objects(benchmark::State& state) {
    engine::GpuContext gpu;
    engine::GpuContextDesc desc;
    desc.mode = engine::GpuMode::Offscreen;
    desc.samples = int(state.range(0));
    if (!gpu.create(desc)) {
        state.SkipWithError(gpu.error().c_str());
        return;
    }
    engine::Renderer renderer;
    if (!renderer.create()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    engine::ParticleSettings settings;
    settings.kind = engine::ParticleKind::Confetti;
    engine::ParticleSystem confetti(settings);
    confetti.play();
    // Advanced once and not again, so each timed frame draws the same confetti.
    confetti.update(0.2f);
    const engine::RenderFrame frame = benchFrame(&confetti);
    gpu.beginFrame();
    renderer.drawFrame(frame);  // meshes are built and uploaded once, outside the timing
    glFinish();
    for (auto _ : state) {
        gpu.beginFrame();
        renderer.drawFrame(frame);
        // Waits for the GPU, so an iteration holds the drawing itself and not just the handing
        // over of commands.
        glFinish();
    }
    state.counters["meshes"] = double(renderer.stats().meshDraws);
    state.counters["shadows"] = double(renderer.stats().shadowDraws);
    state.counters["samples"] = double(gpu.samples());
}
// Runs once with 4 samples asked for and once with 0. Wall time counts because the wait in
// glFinish need not use CPU time.
BENCHMARK(BM_RenderFrame200Objects)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
