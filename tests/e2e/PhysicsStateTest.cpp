// Physics state is part of determinism: the fixture scene played twice in-process with the
// same seed and script gives the same pose and velocity of every body on every frame, down to
// the bit — so what the trace shows of the bodies (the zone their clicks land on) cannot drift.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/GameRun.h"

using namespace morsela::testing;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// FNV-1a over the raw bits of every dynamic body's state, in scene order.
struct StateHash {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

struct Recording {
    std::vector<uint64_t> hashes;  // one a frame
    float fastest = 0.0f;          // the largest body speed seen
    glm::vec3 ballAtEnd{0.0f};
};

Recording play(uint64_t seed) {
    const std::string dataDir = tempDir("e2e-physics");
    GameRun run({.content = MORSELA_E2E_FIXTURE,
                 .dataDir = dataDir,
                 .script = readAll(MORSELA_E2E_FIXTURE "/play.script"),
                 .seed = seed});
    Recording r;
    EXPECT_TRUE(run.ok());
    if (!run.ok()) return r;
    while (run.time() < 5.4) {  // scene 0, up to just before the load
        run.frame();
        StateHash h;
        run.world().forEachEntity([&](engine::Entity& e) {
            const engine::RigidBody* body = e.get<engine::RigidBody>();
            if (!body || e.isDestroyed()) return;
            glm::vec3 p = e.worldPosition();
            glm::quat q = e.worldRotation();
            h.add(e.name.data(), e.name.size());
            h.add(&p, sizeof p);
            h.add(&q, sizeof q);
            h.add(&body->velocity, sizeof body->velocity);
            h.add(&body->angularVelocity, sizeof body->angularVelocity);
            r.fastest = std::max(r.fastest, glm::length(body->velocity));
        });
        r.hashes.push_back(h.value);
    }
    if (engine::Entity* ball = run.find("Ball")) r.ballAtEnd = ball->worldPosition();
    run.finish();
    std::filesystem::remove_all(dataDir);
    return r;
}

}  // namespace

TEST(PhysicsState, TwoRunsHoldTheSameBodiesOnEveryFrame) {
    Recording first = play(7);
    Recording second = play(7);
    ASSERT_FALSE(first.hashes.empty());
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    size_t firstDifference = first.hashes.size();
    for (size_t i = 0; i < first.hashes.size(); ++i)
        if (first.hashes[i] != second.hashes[i]) {
            firstDifference = i;
            break;
        }
    EXPECT_EQ(firstDifference, first.hashes.size()) << "the bodies part ways at frame " << firstDifference + 1;

    // The bodies really moved: they fell, and the ball ended on the floor between the walls.
    EXPECT_GT(first.fastest, 3.0f);
    EXPECT_NEAR(first.ballAtEnd.y, 0.5f + 0.3f, 0.05f);
    EXPECT_LT(std::abs(first.ballAtEnd.x), 2.0f);
}
