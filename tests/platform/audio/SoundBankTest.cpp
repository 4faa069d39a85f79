// The sound bank: the game's own recipe file, lookups, and what bad recipes say.
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Built from the source folder given at compile time, so the tests find the file from any working
// directory.
const std::string kGameSounds = std::string(MORSELA_SOURCE_DIR) + "/content/sounds.json";

// Judges the rendered samples by measurement: length, peak, average loudness and silent ends.
// Recipe problems are added as separate failures, so one run lists them all.
TEST(SoundBankTest, EveryGameRecipeReadsAndRendersCleanly) {
    SoundBank bank;
    ASSERT_TRUE(bank.load(kGameSounds));
    for (const std::string& problem : bank.problems()) ADD_FAILURE() << problem;

    const char* needed[] = {"pop",   "balloon_pop", "chime",     "win",        "lose",     "tick",      "splash",
                            "cut",   "saw",         "squish",    "clack",      "whoosh",   "explosion", "sparkle",
                            "click", "rope",        "crush",     "slurp",      "confetti", "press",     "magic",
                            "grow",  "load_tick",   "load_done", "panel_open", "reward",   "tune"};
    for (const char* name : needed) EXPECT_NE(bank.find(name), nullptr) << name;

    for (int i = 0; i < bank.count(); ++i) {
        const Sound& sound = bank.at(i);
        SCOPED_TRACE(sound.name);
        // At least a hundredth of a second of samples is required. It is an ASSERT because the
        // code below divides by the sample count and reads the first and last sample.
        ASSERT_GT(sound.samples.size(), size_t(kSampleRate / 100));
        EXPECT_LT(sound.seconds(), sound.name == "tune" ? 40.0f : 3.0f);  // the music, and short sounds
        float peak = 0.0f;
        // Summed in double, since the tune alone can add up over a million small squares, where a
        // float would lose the later ones.
        double energy = 0.0;
        for (float sample : sound.samples) {
            peak = std::max(peak, std::fabs(sample));
            energy += double(sample) * sample;
        }
        float rms = float(std::sqrt(energy / double(sound.samples.size())));
        EXPECT_LE(peak, 0.98f) << "clips";
        EXPECT_GT(peak, 0.25f) << "too quiet to hear beside the others";
        // The peak alone would accept one loud spike in an otherwise silent sound. The root mean
        // square catches that, because it averages over the whole length.
        EXPECT_GT(rms, 0.03f) << "mostly silence";
        // A one-shot starts from and returns to silence, so a first or last sample away from zero
        // is heard as a click. A loop runs from its last sample into its first and need not be
        // near zero there.
        if (!sound.loopable) {
            EXPECT_LT(std::fabs(sound.samples.front()), 0.01f) << "clicks as it starts";
            EXPECT_LT(std::fabs(sound.samples.back()), 0.01f) << "clicks as it ends";
        }
    }
    for (const char* loop : {"cut", "saw", "press", "tune"}) EXPECT_TRUE(bank.find(loop)->loopable) << loop;
}

// Sounds render when first handed out; what the engine needs before that (names, lengths)
// comes from the recipes and must match what rendering then gives.
TEST(SoundBankTest, LengthsAreKnownBeforeRenderingAndRenderingKeepsThem) {
    SoundBank bank;
    ASSERT_TRUE(bank.load(kGameSounds));
    std::vector<int> frames;
    for (int i = 0; i < bank.count(); ++i) {
        EXPECT_FALSE(bank.isRendered(i)) << bank.nameOf(i) << " rendered at load";
        // The frame counts are stored in a first pass, before at() is called for any sound.
        // Merging the two loops would no longer show that the lengths are known while nothing is
        // rendered.
        frames.push_back(bank.framesOf(i));
        EXPECT_GT(bank.lengthSeconds(bank.nameOf(i)), 0.0f);
    }
    EXPECT_FALSE(bank.isRendered(bank.indexOf("pop"))) << "asking a length renders nothing";
    for (int i = 0; i < bank.count(); ++i) {
        // at() is what triggers the rendering, so the sample count on the left is the real one and
        // the stored count is the forecast it must meet.
        EXPECT_EQ(int(bank.at(i).samples.size()), frames[size_t(i)]) << bank.nameOf(i);
        EXPECT_TRUE(bank.isRendered(i));
    }
}

TEST(SoundBankTest, LooksUpByName) {
    SoundBank bank;
    // "b" comes before "a" in the text, and the checks go through indexOf() or find() instead of
    // assuming which index each sound gets.
    ASSERT_TRUE(bank.loadFromText(R"({ "b": { "layers": [ { "duration": 0.2 } ] },
                                       "a": { "layers": [ { "duration": 0.1 } ] } })",
                                  "test"));
    ASSERT_EQ(bank.count(), 2);
    EXPECT_EQ(bank.at(bank.indexOf("a")).name, "a");
    EXPECT_EQ(bank.find("b")->name, "b");
    EXPECT_FLOAT_EQ(bank.lengthSeconds("b"), 0.2f);
    // An unknown name is no error here: it gives -1, a null pointer or a length of 0, depending on
    // the call. Since at() takes an index, a caller has to check for -1 first.
    EXPECT_EQ(bank.indexOf("c"), -1);
    EXPECT_EQ(bank.find("c"), nullptr);
    EXPECT_EQ(bank.lengthSeconds("c"), 0.0f);
    bank.unload();
    EXPECT_EQ(bank.count(), 0);
}

// Each case breaks one recipe in one way and puts it beside a good one. The bad sound must yield a
// single message and still exist as silence, so that a mistake in the content costs one sound and
// not the whole bank.
TEST(SoundBankTest, BadRecipeNamesTheSoundAndKeyAndPlaysAsSilence) {
    struct Case {
        const char* recipe;
        const char* message;  // what the one problem must say after the sound's name
    };
    // The messages count in two ways. Layers and notes are indexed from 0, so layers[1].notes[1]
    // is the second note of the second layer. Melody tokens count from 1 and skip bar lines: in
    // "C5 | E5:half" the faulty E5 is token 2. The last case shows a limit on derived length: 200
    // beats at 60 a minute make 200 s, over the 120 allowed.
    const Case cases[] = {
        {R"({ "layers": [ { "wave": "sinus", "duration": 0.1 } ] })",
         R"(layers[0].wave: "sinus" is not one of sine, triangle, square, saw, noise)"},
        {R"({ "layers": [ { "duraton": 0.1 } ] })", "layers[0].duraton: unknown key"},
        {R"({ "layers": [ { "freq": 300 } ] })", "layers[0].duration: missing"},
        {R"({ "layers": [ { "duration": 0.1, "gain": 9 } ] })", "layers[0].gain: 9 is outside 0"},
        {R"({ "layers": [ { "duration": "long" } ] })", R"(layers[0].duration: expected a number, got "long")"},
        {R"({ "layers": [ { "duration": 0.1, "freq": "Q4" } ] })", R"(layers[0].freq: "Q4" is not a note name)"},
        {R"({ "layers": [ { "duration": 0.1, "envelope": { "sustain": 2 } } ] })",
         "layers[0].envelope.sustain: 2 is outside 0"},
        {R"({ "layers": [ { "duration": 0.1, "lowpass": { "to": 300 } } ] })", "layers[0].lowpass.from: missing"},
        {R"({ "layers": [ { "duration": 0.1, "seed": -3 } ] })", "layers[0].seed: -3 is not a whole"},
        {R"({ "layers": [ { "duration": 0.1 }, { "duration": 0.1, "notes": [ { "at": 0 }, { "at": -1 } ] } ] })",
         "layers[1].notes[1].at: -1 is outside 0"},
        {R"({ "layers": [ { "duration": 0.1, "notes": [] } ] })", "layers[0].notes: expected a list"},
        {R"({ "layers": [ { "wave": "sinus", "duration": 0.1, "notes": [ { "at": 0 } ] } ] })",
         R"(layers[0].wave: "sinus" is not one of)"},
        {R"({ "layers": [ { "duration": 0.1, "notes": [ { "at": 0 }, { "at": 0.2, "envelope": { "decay": -1 } } ] } ] })",
         "layers[0].notes[1].envelope.decay: -1 is outside 0"},
        {R"({ "layers": [] })", "layers: expected a list of at least one layer"},
        {R"({ "loop": "yes", "layers": [ { "duration": 0.1 } ] })", "loop: expected true or false"},
        {R"({ "volume": 1, "layers": [ { "duration": 0.1 } ] })", "volume: unknown key"},
        {R"([ 1, 2 ])", "recipe: expected an object"},
        {R"({ "layers": [ { "melody": "C5 E5" } ] })", R"(layers[0].melody: needs the recipe's "tempo")"},
        {R"({ "tempo": 120, "layers": [ { "melody": "C5 H5:2" } ] })",
         R"(layers[0].melody: token 2 "H5:2": "H5" is not a note name)"},
        {R"({ "tempo": 120, "layers": [ { "melody": "C5 | E5:half" } ] })",
         R"(layers[0].melody: token 2 "E5:half": the beats after ":" are not a number)"},
        {R"({ "tempo": 120, "layers": [ { "melody": "C5", "duration": 0.2 } ] })",
         "layers[0].duration: a melody's notes last their beats"},
        {R"({ "tempo": 120, "layers": [ { "melody": "C5", "repeat": 1.5 } ] })", "layers[0].repeat: expected a whole"},
        {R"({ "layers": [ { "duration": 0.1, "legato": 0.5 } ] })", "layers[0].legato: only a melody has it"},
        {R"({ "beats": 8, "layers": [ { "duration": 0.1 } ] })", R"(beats: needs "tempo")"},
        {R"({ "tempo": 60, "beats": 200, "layers": [ { "duration": 0.1 } ] })", "beats: make more than 120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        SoundBank bank;
        std::string text = std::string(R"({ "fine": { "layers": [ { "duration": 0.1 } ] }, "boom": )") + c.recipe + " }";
        // Loading succeeds although "boom" is bad; only a text that is unusable as a whole makes
        // it return false.
        ASSERT_TRUE(bank.loadFromText(text, "sounds.json"));
        ASSERT_EQ(bank.problems().size(), 1u);
        const std::string& problem = bank.problems().front();
        // Looks for the message as a part of the problem, so the table can leave out endings such
        // as the upper limit of a range. The source name and the sound's name in front are still
        // checked.
        EXPECT_NE(problem.find(std::string("sounds.json: sound \"boom\": ") + c.message), std::string::npos) << problem;

        const Sound* boom = bank.find("boom");
        ASSERT_NE(boom, nullptr);
        // This has to be checked separately, because all_of below is also true for an empty list
        // of samples.
        EXPECT_FALSE(boom->samples.empty());
        EXPECT_TRUE(std::all_of(boom->samples.begin(), boom->samples.end(), [](float sample) { return sample == 0.0f; }));
        EXPECT_GT(bank.lengthSeconds("fine"), 0.0f);
    }
}

// Covers faults of the file as a whole, in contrast to a bad recipe: loading returns false, the
// bank stays empty, and one problem speaks for all the sounds.
TEST(SoundBankTest, UnreadableFileSaysSoAndHoldsNoSounds) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The first text is cut off and does not parse; the second is valid JSON but a list, so it
    // offers no names to key the sounds by.
    const Case cases[] = {
        {"{ \"pop\": ", "broken.json: not valid JSON"},
        {"[ 1 ]", "broken.json: expected an object of sounds keyed by name"},
    };
    for (const Case& c : cases) {
        SoundBank bank;
        EXPECT_FALSE(bank.loadFromText(c.text, "broken.json"));
        EXPECT_EQ(bank.count(), 0);
        ASSERT_EQ(bank.problems().size(), 1u);
        EXPECT_NE(bank.problems().front().find(c.message), std::string::npos) << bank.problems().front();
    }
    SoundBank bank;
    EXPECT_FALSE(bank.load("/nonexistent/sounds.json"));
    ASSERT_EQ(bank.problems().size(), 1u);
    // Compared in full, unlike the cases above, so the system's reason in brackets and the stated
    // consequence are both fixed.
    EXPECT_EQ(bank.problems().front(),
              "/nonexistent/sounds.json: cannot be read (No such file or directory); every sound is missing");
}

}  // namespace
}  // namespace engine
