// Cost of one fixed 0.02 s physics step with 100 awake bodies, events gathered.
//
// Stirred: a bin of 100 mixed shapes churned by a kinematic paddle moved with setPose, so that
// nothing falls asleep and contacts come and go every step (the busy case).
// Falling: 100 bodies in free fall, no contacts (the cost of the step itself).

#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr float kStep = 0.02f;
constexpr int kBodies = 100;

engine::BodyDesc staticBox(uint64_t userId, glm::vec3 position, glm::vec3 size) {
    engine::BodyDesc desc;
    desc.userId = userId;
    desc.shape.size = size;
    desc.pose.position = position;
    return desc;
}

engine::BodyDesc mixedBody(int i) {
    engine::BodyDesc desc;
    desc.userId = uint64_t(100 + i);
    desc.motion = engine::MotionKind::Dynamic;
    desc.shape.kind = engine::ShapeKind(i % 4);
    desc.shape.size = {0.5f, 0.4f, 0.6f};
    desc.shape.radius = 0.25f;
    desc.shape.height = 0.8f;
    desc.restitution = 0.3f;
    desc.pose.position = {-1.5f + 0.6f * float(i % 6), 1.5f + 0.6f * float(i / 36), -1.5f + 0.6f * float((i / 6) % 6)};
    return desc;
}

engine::Pose paddlePose(int step) {
    float angle = 0.15f * float(step);
    return {{0.0f, 0.6f, 0.0f}, glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f))};
}

void physicsStepStirred(benchmark::State& state) {
    engine::PhysicsWorld world;
    world.create(staticBox(1, {0.0f, -0.5f, 0.0f}, {5.0f, 1.0f, 5.0f}));
    world.create(staticBox(2, {-2.5f, 1.5f, 0.0f}, {0.2f, 3.0f, 5.0f}));
    world.create(staticBox(3, {2.5f, 1.5f, 0.0f}, {0.2f, 3.0f, 5.0f}));
    world.create(staticBox(4, {0.0f, 1.5f, -2.5f}, {5.0f, 3.0f, 0.2f}));
    world.create(staticBox(5, {0.0f, 1.5f, 2.5f}, {5.0f, 3.0f, 0.2f}));
    engine::BodyDesc paddle = staticBox(6, {0.0f, 0.6f, 0.0f}, {4.4f, 1.0f, 0.2f});
    paddle.motion = engine::MotionKind::Kinematic;
    engine::BodyId paddleId = world.create(paddle);
    for (int i = 0; i < kBodies; ++i) world.create(mixedBody(i));

    int step = 0;
    for (; step < 150; ++step) {  // let the pile form before timing
        world.setPose(paddleId, paddlePose(step));
        world.step(kStep);
    }
    size_t events = 0;
    for (auto _ : state) {
        world.setPose(paddleId, paddlePose(step++));
        world.step(kStep);
        events += world.events().size();
    }
    state.counters["events/step"] = benchmark::Counter(double(events) / double(state.iterations()));
}

void physicsStepFalling(benchmark::State& state) {
    engine::PhysicsWorld world;
    for (int i = 0; i < kBodies; ++i) {
        engine::BodyDesc desc = mixedBody(i);
        desc.pose.position *= 3.0f;  // apart, so no two touch; falling bodies never sleep
        world.create(desc);
    }
    for (auto _ : state) world.step(kStep);
}

}  // namespace

BENCHMARK(physicsStepStirred)->Unit(benchmark::kMicrosecond);
BENCHMARK(physicsStepFalling)->Unit(benchmark::kMicrosecond);
