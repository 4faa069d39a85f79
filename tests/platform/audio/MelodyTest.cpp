// Melodies in recipes: notes placed by their beats, chords, repeats, and loops that wrap
// a ringing note round into their start; a long sound rendered in pieces is the same sound.
#include "platform/audio/Audio.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

SoundRecipe read(const std::string& text) {
    SoundRecipe recipe;
    std::string problem;
    EXPECT_TRUE(readSoundRecipe(nlohmann::json::parse(text), recipe, problem)) << problem;
    return recipe;
}

float peakOf(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

float largestStep(const std::vector<float>& samples) {
    float step = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i) step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    return step;
}

}  // namespace

TEST(MelodyTest, NotesFollowOneAnotherByTheirBeats) {
    struct Note {
        float at, duration, hz;
    };
    struct Case {
        const char* layer;  // at a tempo of 120: half a second a beat
        std::vector<Note> notes;
    };
    const float c5 = noteFrequency("C5"), e5 = noteFrequency("E5"), g5 = noteFrequency("G5");
    const Case cases[] = {
        {R"("melody": "C5 E5:0.5 G5:2")", {{0.0f, 0.45f, c5}, {0.5f, 0.225f, e5}, {0.75f, 0.9f, g5}}},
        {R"("melody": "C5:.5 - | - E5", "legato": 1)", {{0.0f, 0.25f, c5}, {1.25f, 0.5f, e5}}},
        {R"("melody": "C5+E5+G5:2 C5")", {{0.0f, 0.9f, c5}, {0.0f, 0.9f, e5}, {0.0f, 0.9f, g5}, {1.0f, 0.45f, c5}}},
        {R"("melody": "x:0.5", "repeat": 3, "freq": 200, "to": 50, "at": 1)",
         {{1.0f, 0.225f, 200.0f}, {1.25f, 0.225f, 200.0f}, {1.5f, 0.225f, 200.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const SoundRecipe recipe = read(std::string(R"({ "tempo": 120, "layers": [ { )") + c.layer + " } ] }");
        ASSERT_EQ(recipe.tones.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_FLOAT_EQ(recipe.tones[i].start, c.notes[i].at) << "note " << i;
            EXPECT_FLOAT_EQ(recipe.tones[i].duration, c.notes[i].duration) << "note " << i;
            EXPECT_NEAR(recipe.tones[i].frequency, c.notes[i].hz, 0.01f) << "note " << i;
        }
    }
    // A drum hit keeps the layer's sweep; a named note plays its own pitch, unswept.
    EXPECT_FLOAT_EQ(read(R"({ "tempo": 120, "layers": [ { "melody": "x", "freq": 200, "to": 50 } ] })").tones[0].frequencyTo,
                    50.0f);
    EXPECT_FLOAT_EQ(read(R"({ "tempo": 120, "layers": [ { "melody": "C5", "to": 50 } ] })").tones[0].frequencyTo, 0.0f);
    // The length in beats.
    EXPECT_FLOAT_EQ(read(R"({ "tempo": 90, "beats": 6, "layers": [ { "melody": "C5" } ] })").length, 4.0f);
}

TEST(MelodyTest, ALoopWrapsANoteRingingPastItsEndIntoItsStart) {
    // One beat of silence, then a note that starts half a beat before the end and rings a
    // whole beat: its second half sounds at the start, and the seam does not jump.
    const SoundRecipe recipe = read(R"({ "loop": true, "tempo": 120, "beats": 4, "layers": [
        { "wave": "sine", "legato": 1, "envelope": { "attack": 0.01, "decay": 0.01, "sustain": 1, "release": 0.05 },
          "melody": "-:3.5 A4" } ] })");
    const std::vector<float> samples = renderSound(recipe);
    ASSERT_EQ(samples.size(), size_t(2 * kSampleRate));
    const size_t ms = kSampleRate / 1000;
    EXPECT_GT(peakOf(samples, 0, 150 * ms), 0.5f) << "the note's tail is missing from the start";
    EXPECT_EQ(peakOf(samples, 260 * ms, 1740 * ms), 0.0f);
    EXPECT_GT(peakOf(samples, 1800 * ms, 2000 * ms), 0.5f);
    EXPECT_LT(std::fabs(samples.front() - samples.back()), 1.5f * largestStep(samples)) << "the loop clicks at its seam";
}

TEST(MelodyTest, TheGameTuneRendersInPiecesToTheSameLoop) {
    SoundBank bank;
    ASSERT_TRUE(bank.load(MORSELA_SOURCE_DIR "/content/sounds.json"));
    const int tune = bank.indexOf("tune");
    ASSERT_GE(tune, 0) << "content/sounds.json has no tune";
    const float seconds = bank.lengthSeconds("tune");
    EXPECT_GE(seconds, 20.0f);
    EXPECT_LE(seconds, 40.0f);
    // Piece by piece as the engine makes it, against the whole at once.
    int pieces = 1;
    while (!bank.renderSome(tune, AudioEngine::kMusicRenderPerUpdate)) ++pieces;
    EXPECT_GT(pieces, 10) << "the tune renders in too few pieces to spare a frame";
    const Sound& inPieces = bank.at(tune);
    SoundBank whole;
    ASSERT_TRUE(whole.load(MORSELA_SOURCE_DIR "/content/sounds.json"));
    const Sound& atOnce = whole.at(tune);
    ASSERT_TRUE(inPieces.loopable);
    ASSERT_EQ(inPieces.samples.size(), atOnce.samples.size());
    EXPECT_TRUE(inPieces.samples == atOnce.samples) << "the pieces do not make the same sound";
    const std::vector<float>& s = atOnce.samples;
    EXPECT_LT(std::fabs(s.front() - s.back()), 1.5f * largestStep(s)) << "the tune clicks at its seam";
}

}  // namespace engine
