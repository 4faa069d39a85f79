// Rendering recipes to samples: length, level, pitch, edges and loop seams.
#include "platform/audio/Audio.h"
#include "platform/audio/SoundRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Renders the one recipe of `recipeJson` through the bank, as the game does.
Sound render(const std::string& recipeJson) {
    SoundBank bank;
    EXPECT_TRUE(bank.loadFromText("{ \"s\": " + recipeJson + " }", "test"));
    EXPECT_TRUE(bank.problems().empty()) << bank.problems().front();
    const Sound* sound = bank.find("s");
    return sound ? *sound : Sound{};
}

float peakOf(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) { peak = std::max(peak, std::fabs(samples[i])); }
    return peak;
}

float rmsOf(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float sample : samples) sum += double(sample) * sample;
    return samples.empty() ? 0.0f : float(std::sqrt(sum / double(samples.size())));
}

int zeroCrossings(const std::vector<float>& samples, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
    }
    return crossings;
}

// The biggest step between neighbouring samples: what a click would stand out against.
float largestStep(const std::vector<float>& samples) {
    float step = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i) { step = std::max(step, std::fabs(samples[i] - samples[i - 1])); }
    return step;
}

TEST(SynthTest, PopRendersToItsLengthAudibleAndUnclipped) {
    Sound pop = render(R"({ "gain": 0.7, "layers": [
        { "wave": "sine", "duration": 0.09, "freq": 320, "to": 900,
          "envelope": { "shape": "exp", "attack": 0.002, "decay": 0.03 } },
        { "wave": "triangle", "duration": 0.05, "freq": 1300, "gain": 0.15 } ] })");
    EXPECT_EQ(pop.samples.size(), size_t(std::lround(0.09 * kSampleRate)));
    EXPECT_FLOAT_EQ(pop.seconds(), 0.09f);
    EXPECT_GT(rmsOf(pop.samples), 0.05f);
    EXPECT_GT(peakOf(pop.samples), 0.3f);
    EXPECT_LE(peakOf(pop.samples), 0.98f);
    EXPECT_FALSE(pop.loopable);
}

TEST(SynthTest, TooLoudAMixIsScaledDownNeverClipped) {
    Sound loud = render(R"({ "gain": 4, "layers": [
        { "wave": "square", "duration": 0.2, "freq": 200, "gain": 4 },
        { "wave": "saw", "duration": 0.2, "freq": 300, "gain": 4 },
        { "wave": "noise", "duration": 0.2, "gain": 4 } ] })");
    EXPECT_LE(peakOf(loud.samples), 0.98f);
    EXPECT_GT(peakOf(loud.samples), 0.97f);
    EXPECT_GT(rmsOf(loud.samples), 0.2f);
}

TEST(SynthTest, EveryWavePlaysAtItsFrequency) {
    struct Case {
        const char* wave;
        float hz;
    };
    const Case cases[] = {{"sine", 1000}, {"triangle", 750}, {"square", 500}, {"saw", 250}, {"sine", 55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wave) + " at " + std::to_string(c.hz));
        Sound tone = render("{ \"layers\": [ { \"wave\": \"" + std::string(c.wave) +
                            "\", \"duration\": 1.0, \"freq\": " + std::to_string(c.hz) + " } ] }");
        // Two crossings a cycle, counted away from the fades at either end.
        int crossings = zeroCrossings(tone.samples, kSampleRate / 10, kSampleRate * 9 / 10);
        EXPECT_NEAR(float(crossings), 2.0f * c.hz * 0.8f, 2.0f * c.hz * 0.8f * 0.01f + 2.0f);
    }
}

TEST(SynthTest, SweepsGlideFromStartToEnd) {
    Sound rise = render(R"({ "layers": [ { "duration": 1.0, "freq": 200, "to": 800 } ] })");
    int early = zeroCrossings(rise.samples, 0, kSampleRate / 20);
    int late = zeroCrossings(rise.samples, kSampleRate * 19 / 20, kSampleRate);
    EXPECT_NEAR(early, 21, 3);  // 200 to 214 Hz over the first 50 ms
    EXPECT_NEAR(late, 77, 4);   // 745 to 800 Hz over the last 50 ms
}

TEST(SynthTest, NotesBecomeTonesAtTheirTimes) {
    Sound jingle = render(R"({ "length": 0.6, "layers": [
        { "duration": 0.1, "freq": "A4", "notes": [ { "at": 0.0 }, { "at": 0.3, "freq": "A5" } ] } ] })");
    ASSERT_EQ(jingle.samples.size(), size_t(0.6 * kSampleRate));
    const size_t ms = kSampleRate / 1000;
    EXPECT_GT(peakOf(jingle.samples, 10 * ms, 90 * ms), 0.3f);
    EXPECT_EQ(peakOf(jingle.samples, 101 * ms, 300 * ms), 0.0f);
    EXPECT_GT(peakOf(jingle.samples, 310 * ms, 390 * ms), 0.3f);
    EXPECT_EQ(peakOf(jingle.samples, 401 * ms), 0.0f);
    // The second note took its own pitch: an octave up, twice the crossings.
    int first = zeroCrossings(jingle.samples, 10 * ms, 90 * ms);
    int second = zeroCrossings(jingle.samples, 310 * ms, 390 * ms);
    EXPECT_NEAR(second, 2 * first, 2);
}

TEST(SynthTest, SoundsStartAndEndWithoutAClick) {
    // Zero attack, full sustain and a length that cuts the tone short: every edge the synth
    // must soften itself.
    const char* recipes[] = {
        R"({ "layers": [ { "wave": "square", "duration": 0.3, "freq": 440,
             "envelope": { "attack": 0, "decay": 0, "sustain": 1, "release": 0 } } ] })",
        R"({ "length": 0.2, "layers": [ { "wave": "saw", "duration": 0.5, "freq": 300 } ] })",
        R"({ "layers": [ { "wave": "noise", "at": 0.05, "duration": 0.1,
             "envelope": { "attack": 0, "decay": 0, "sustain": 1, "release": 0 } } ] })",
    };
    for (const char* recipe : recipes) {
        SCOPED_TRACE(recipe);
        Sound sound = render(recipe);
        ASSERT_GT(sound.samples.size(), 100u);
        EXPECT_LT(std::fabs(sound.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(sound.samples.back()), 0.01f);
        // The first and last half millisecond stay far below the full level of 0.8.
        EXPECT_LT(peakOf(sound.samples, 0, 20), 0.25f);
        EXPECT_LT(peakOf(sound.samples, sound.samples.size() - 20), 0.25f);
    }
}

TEST(SynthTest, ToneEndingInItsAttackStillFadesOut) {
    Sound early = render(R"({ "length": 0.2, "layers": [ { "wave": "square", "duration": 0.1,
        "freq": 440, "envelope": { "attack": 0.3, "release": 0 } } ] })");
    const size_t end = size_t(0.1 * kSampleRate);
    EXPECT_GT(peakOf(early.samples, end - 400, end - 200), 0.2f);
    EXPECT_LT(peakOf(early.samples, end - 20, end), 0.1f);  // a quarter of the level just before
    EXPECT_EQ(peakOf(early.samples, end), 0.0f);
}

TEST(SynthTest, LoopEndRunsSeamlesslyIntoItsStart) {
    // 60.25 cycles: without the seam, the end would meet the start a quarter cycle out of step.
    Sound hum = render(R"({ "loop": true, "length": 0.200833, "layers": [
        { "wave": "sine", "duration": 0.200833, "freq": 300,
          "envelope": { "attack": 0, "decay": 0, "sustain": 1, "release": 0 } } ] })");
    ASSERT_TRUE(hum.loopable);
    ASSERT_EQ(hum.samples.size(), size_t(std::lround(0.200833 * kSampleRate)));
    float seamStep = std::fabs(hum.samples.front() - hum.samples.back());
    EXPECT_LT(seamStep, 1.5f * largestStep(hum.samples)) << "the loop clicks at its seam";
    EXPECT_GT(rmsOf(hum.samples), 0.3f);  // held at full level, not faded out and in
}

TEST(SynthTest, NoiseLayersDifferUnlessGivenTheSameSeed) {
    auto twoNoises = [](const char* firstSeed, const char* secondSeed) {
        return render(std::string(R"({ "gain": 1, "layers": [ { "wave": "noise", "duration": 0.1, "gain": 0.3)") +
                      firstSeed + " }, { \"wave\": \"noise\", \"duration\": 0.1, \"gain\": 0.3" + secondSeed + " } ] }");
    };
    float unseeded = rmsOf(twoNoises("", "").samples);
    float sameSeed = rmsOf(twoNoises(", \"seed\": 5", ", \"seed\": 5").samples);
    float otherSeeds = rmsOf(twoNoises(", \"seed\": 5", ", \"seed\": 6").samples);
    // Noise in step adds up twice as loud; independent noise adds up sqrt(2) as loud.
    EXPECT_NEAR(sameSeed / otherSeeds, std::sqrt(2.0f), 0.1f);
    EXPECT_NEAR(sameSeed / unseeded, std::sqrt(2.0f), 0.1f);
}

TEST(NoteFrequencyTest, NamesGiveEqualTemperedPitches) {
    struct Case {
        const char* name;
        float hz;
    };
    const Case cases[] = {{"A4", 440.0f},    {"a4", 440.0f},   {"C4", 261.626f}, {"C#5", 554.365f},
                          {"Bb3", 233.082f}, {"G7", 3135.96f}, {"C0", 16.3516f}, {"H4", 0.0f},
                          {"A", 0.0f},       {"A10", 0.0f},    {"A#", 0.0f},     {"", 0.0f}};
    for (const Case& c : cases) { EXPECT_NEAR(noteFrequency(c.name), c.hz, c.hz * 1e-4f) << c.name; }
}

}  // namespace
}  // namespace engine
