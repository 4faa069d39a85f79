// Particle simulation on the CPU: determinism, emission, lifetimes, colours.
#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

// Steps particle systems by hand with fixed time steps and judges them by the sprites they append,
// with no drawing involved. Most checks compare two runs that differ in one setting, which works
// because a run's outcome is settled by its settings, seed included. In every test `play()` comes
// before the updates and the sprites are read last.
const ParticleKind kKinds[] = {ParticleKind::Confetti,  ParticleKind::Splash,  ParticleKind::Sparkle,
                               ParticleKind::Explosion, ParticleKind::Glitter, ParticleKind::Puff};

// Each call builds its own system, so two runs share nothing but their settings. With `steps` at 0
// the sprites are as `play()` left them.
std::vector<ParticleSprite> run(ParticleSettings settings, int steps) {
    ParticleSystem system(settings);
    system.play();
    for (int i = 0; i < steps; ++i) system.update(1.0f / 60.0f);
    std::vector<ParticleSprite> sprites;
    system.appendSprites(&sprites);
    return sprites;
}

// Compares bit-exact values in list order, with no tolerance: a repeated run must do the same
// arithmetic in the same sequence.
bool samePositions(const std::vector<ParticleSprite>& a, const std::vector<ParticleSprite>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].color != b[i].color) return false;
    return true;
}

TEST(ParticleTest, SameSeedSameParticlesOtherSeedOthers) {
    for (ParticleKind kind : kKinds) {
        SCOPED_TRACE(int(kind));
        ParticleSettings settings;
        settings.kind = kind;
        settings.seed = 11;
        const auto first = run(settings, 20);
        // Two empty lists would count as equal, so the comparison below needs a run that emitted
        // something.
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(samePositions(first, run(settings, 20)));
        settings.seed = 12;
        EXPECT_FALSE(samePositions(first, run(settings, 20)));
    }
}

TEST(ParticleTest, PlayRestartsFromTheSeed) {
    ParticleSettings settings;
    settings.kind = ParticleKind::Explosion;
    ParticleSystem system(settings);
    system.play();
    for (int i = 0; i < 10; ++i) system.update(0.02f);
    std::vector<ParticleSprite> before;
    system.appendSprites(&before);
    // Played again without `stop()`: particles left from the first burst, or a random state
    // carried on, would make the lists differ.
    system.play();
    for (int i = 0; i < 10; ++i) system.update(0.02f);
    std::vector<ParticleSprite> after;
    system.appendSprites(&after);
    EXPECT_TRUE(samePositions(before, after));
}

TEST(ParticleTest, BurstsEndAndLoopsKeepGoingUntilStopped) {
    for (ParticleKind kind : kKinds) {
        SCOPED_TRACE(int(kind));
        ParticleSettings settings;
        settings.kind = kind;
        ParticleSystem once(settings);
        once.play();
        EXPECT_TRUE(once.isPlaying());
        // 360 steps of 1/60 s, so every kind's single burst must be over within 6 s.
        for (int i = 0; i < 60 * 6; ++i) once.update(1.0f / 60.0f);
        EXPECT_FALSE(once.isPlaying());
        EXPECT_EQ(once.liveCount(), 0u);

        settings.looping = true;
        ParticleSystem looping(settings);
        looping.play();
        for (int i = 0; i < 390; ++i) looping.update(1.0f / 60.0f);  // into the burst after 6 s
        EXPECT_TRUE(looping.isPlaying());
        EXPECT_GT(looping.liveCount(), 0u);
        looping.stop();
        for (int i = 0; i < 60 * 6; ++i) looping.update(1.0f / 60.0f);
        EXPECT_FALSE(looping.isPlaying());
    }
}

TEST(ParticleTest, CountOriginScaleAndStartColourApply) {
    ParticleSettings settings;
    settings.kind = ParticleKind::Splash;
    settings.count = 17;
    settings.origin = {4, 5, 6};
    settings.startColor = glm::vec4(1, 0, 0, 1);
    ParticleSystem system(settings);
    system.play();
    // No update has run yet: `play()` itself emits the burst, which is why the positions below can
    // equal the origin exactly.
    EXPECT_EQ(system.liveCount(), 17u);
    std::vector<ParticleSprite> sprites;
    system.appendSprites(&sprites);
    for (const ParticleSprite& s : sprites) {
        EXPECT_EQ(s.position, glm::vec3(4, 5, 6));
        EXPECT_EQ(glm::vec3(s.color), glm::vec3(1, 0, 0));
    }

    // Scale multiplies sizes and distances travelled together.
    settings.startColor.reset();
    // Captures `settings` by reference and changes only the scale, so both runs hold the same 17
    // particles and their sums can be compared.
    auto spread = [&](float scale) {
        settings.scale = scale;
        const auto moved = run(settings, 12);
        float size = 0, distance = 0;
        for (const ParticleSprite& s : moved) {
            size += s.size;
            distance += glm::distance(s.position, settings.origin);
        }
        return glm::vec2(size, distance);
    };
    const glm::vec2 small = spread(1.0f), large = spread(3.0f);
    // The tolerance is a thousandth of the larger sum, leaving room for float rounding.
    EXPECT_NEAR(large.x, 3.0f * small.x, 1e-3f * large.x);
    EXPECT_NEAR(large.y, 3.0f * small.y, 1e-3f * large.y);
}

TEST(ParticleTest, ConfettiIsMulticolouredUnlessTinted) {
    ParticleSettings settings;
    settings.kind = ParticleKind::Confetti;
    // Reads `settings` at each call, so the second call sees the tint set in between.
    auto colours = [&] {
        std::vector<glm::vec3> seen;
        for (const ParticleSprite& s : run(settings, 0))
            if (std::find(seen.begin(), seen.end(), glm::vec3(s.color)) == seen.end()) seen.push_back(glm::vec3(s.color));
        return seen;
    };
    EXPECT_GE(colours().size(), 5u);
    settings.startColor = glm::vec4(0.2f, 0.4f, 1.0f, 1.0f);
    for (const glm::vec3& c : colours()) {
        EXPECT_GT(c.b, c.r);  // shades of the tint
        EXPECT_GT(c.b, c.g);
    }
}

}  // namespace
