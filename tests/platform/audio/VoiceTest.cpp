// Voices on the silent backend: they keep the same time a device would, on the caller's clock.
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Sounds of exact lengths: a tone's duration in seconds becomes that many samples.
SoundBank timingBank() {
    SoundBank bank;
    bool loaded = bank.loadFromText(R"({
        "quarter": { "layers": [ { "duration": 0.25 } ] },
        "half":    { "layers": [ { "duration": 0.5 } ] },
        "second":  { "layers": [ { "duration": 1.0 } ] },
        "hum":     { "loop": true, "layers": [ { "duration": 0.5 } ] }
    })",
                                    "timing");
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(bank.problems().empty());
    return bank;
}

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override { openWith(32); }

    void openWith(int voiceCount) {
        audio.close();
        AudioSettings settings;
        settings.forceSilent = true;
        settings.voiceCount = voiceCount;
        audio.open(timingBank(), settings);
    }

    // Frames the voice stays playing before it ends; caps at `limit`.
    int framesUntilEnd(VoiceId voice, float dt, int limit = 10000) {
        int frames = 0;
        while (audio.isPlaying(voice) && frames < limit) {
            audio.update(dt);
            ++frames;
        }
        return frames;
    }

    AudioEngine audio;
};

TEST_F(VoiceTest, OneShotPlaysForLengthOverPitch) {
    struct Case {
        const char* sound;
        float pitch;
        float dt;
        int frames;  // the update during which the sound's end is reached
    };
    const Case cases[] = {
        {"half", 1.0f, 0.125f, 4},        {"half", 2.0f, 0.125f, 2},        {"half", 0.5f, 0.125f, 8},
        {"half", 1.0f, 1.0f / 60.0f, 30}, {"half", 2.0f, 1.0f / 60.0f, 15}, {"second", 1.5f, 1.0f / 60.0f, 40},
        {"quarter", 1.0f, 0.1f, 3},       {"second", 1.0f, 0.3f, 4},        {"quarter", 1.0f, 5.0f, 1},
        {"half", 1.0f, 0.02f, 25},  // 0.02f is a hair under
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " at pitch " + std::to_string(c.pitch) + ", dt " + std::to_string(c.dt));
        VoiceId voice = audio.play(c.sound, 1.0f, c.pitch);
        ASSERT_FALSE(voice.isNull());
        EXPECT_TRUE(audio.isPlaying(voice));
        EXPECT_EQ(framesUntilEnd(voice, c.dt), c.frames);
        EXPECT_FALSE(audio.isPaused(voice));
        EXPECT_EQ(audio.position(voice), 0.0f);
    }
}

TEST_F(VoiceTest, PitchTwoHalvesTheTime) {
    VoiceId normal = audio.play("second", 1.0f, 1.0f);
    VoiceId doubled = audio.play("second", 1.0f, 2.0f);
    for (int frame = 0; frame < 8; ++frame) audio.update(0.0625f);  // 0.5 s
    EXPECT_FALSE(audio.isPlaying(doubled));
    EXPECT_TRUE(audio.isPlaying(normal));
    EXPECT_FLOAT_EQ(audio.position(normal), 0.5f);
}

TEST_F(VoiceTest, PitchChangedMidwayScalesTheRest) {
    VoiceId voice = audio.play("second");
    audio.update(0.5f);
    audio.setPitch(voice, 2.0f);  // half a second of sound left, played in a quarter
    audio.update(0.125f);
    EXPECT_TRUE(audio.isPlaying(voice));
    EXPECT_FLOAT_EQ(audio.position(voice), 0.75f);
    audio.update(0.125f);
    EXPECT_FALSE(audio.isPlaying(voice));
}

TEST_F(VoiceTest, PauseHoldsTimeAndResumeGoesOn) {
    VoiceId voice = audio.play("half");
    audio.update(0.25f);
    audio.pause(voice);
    EXPECT_FALSE(audio.isPlaying(voice));
    EXPECT_TRUE(audio.isPaused(voice));
    for (int frame = 0; frame < 600; ++frame) audio.update(1.0f / 60.0f);
    EXPECT_TRUE(audio.isPaused(voice));
    EXPECT_FLOAT_EQ(audio.position(voice), 0.25f);

    audio.resume(voice);
    EXPECT_TRUE(audio.isPlaying(voice));
    audio.update(0.125f);
    EXPECT_TRUE(audio.isPlaying(voice));
    audio.update(0.125f);
    EXPECT_FALSE(audio.isPlaying(voice));
    EXPECT_FALSE(audio.isPaused(voice));
}

TEST_F(VoiceTest, StopEndsAtOnceAndTheOldIdStaysEnded) {
    VoiceId first = audio.play("second");
    audio.stop(first);
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_FALSE(audio.isPaused(first));

    // The freed slot is used again; the old id must not reach the new voice.
    VoiceId second = audio.play("second");
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    audio.stop(first);
    audio.pause(first);
    EXPECT_TRUE(audio.isPlaying(second));
    audio.stopAll();
    EXPECT_FALSE(audio.isPlaying(second));
}

TEST_F(VoiceTest, LoopNeverEnds) {
    VoiceId hum = audio.play("hum", 1.0f, 1.3f, true);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        audio.update(1.0f / 60.0f);
        ASSERT_TRUE(audio.isPlaying(hum)) << "after frame " << frame;
        ASSERT_LT(audio.position(hum), 0.5f);
    }
    audio.update(7.3f);
    EXPECT_TRUE(audio.isPlaying(hum));
    audio.stop(hum);
    EXPECT_FALSE(audio.isPlaying(hum));
}

TEST_F(VoiceTest, LoopKeepsItsPlaceAcrossTheSeam) {
    VoiceId hum = audio.play("hum", 1.0f, 1.0f, true);
    audio.update(0.375f);
    audio.update(0.25f);  // 0.625 s into a 0.5 s loop
    EXPECT_NEAR(audio.position(hum), 0.125f, 1e-6f);
}

TEST_F(VoiceTest, PauseAllHoldsEveryVoiceWithoutChangingItsState) {
    VoiceId running = audio.play("half");
    VoiceId held = audio.play("half");
    audio.pause(held);
    audio.pauseAll();
    EXPECT_TRUE(audio.isAllPaused());
    VoiceId startedWhileAway = audio.play("quarter");
    for (int frame = 0; frame < 120; ++frame) audio.update(1.0f / 60.0f);
    EXPECT_TRUE(audio.isPlaying(running));
    EXPECT_TRUE(audio.isPlaying(startedWhileAway));
    EXPECT_EQ(audio.position(running), 0.0f);
    EXPECT_TRUE(audio.isPaused(held));

    audio.resumeAll();
    audio.update(0.25f);
    EXPECT_TRUE(audio.isPlaying(running));
    EXPECT_FALSE(audio.isPlaying(startedWhileAway));
    EXPECT_TRUE(audio.isPaused(held));  // its own pause outlasts the focus pause
    audio.update(0.25f);
    EXPECT_FALSE(audio.isPlaying(running));
}

TEST_F(VoiceTest, MuteChangesNothingButWhatIsHeard) {
    audio.setMuted(true);
    EXPECT_TRUE(audio.isMuted());
    VoiceId voice = audio.play("half");
    EXPECT_EQ(framesUntilEnd(voice, 0.125f), 4);
    audio.setMuted(false);
    EXPECT_FALSE(audio.isMuted());
}

TEST_F(VoiceTest, PlayOrResumeActsLikeASoundSource) {
    // Paused: resumes where it was, same voice.
    VoiceId clay = audio.play("half");
    audio.update(0.25f);
    audio.pause(clay);
    EXPECT_EQ(audio.playOrResume(clay, "half"), clay);
    EXPECT_TRUE(audio.isPlaying(clay));
    EXPECT_FLOAT_EQ(audio.position(clay), 0.25f);

    // Playing one-shot: starts over as a new voice, the old one stopped.
    VoiceId again = audio.playOrResume(clay, "half", 1.0f, 1.5f);
    EXPECT_NE(again, clay);
    EXPECT_FALSE(audio.isPlaying(clay));
    EXPECT_EQ(audio.position(again), 0.0f);
    EXPECT_EQ(framesUntilEnd(again, 1.0f / 60.0f), 20);  // 0.5 s at pitch 1.5

    // A loop that is going keeps going; a different sound replaces it.
    VoiceId hum = audio.play("hum", 1.0f, 1.0f, true);
    audio.update(0.125f);
    EXPECT_EQ(audio.playOrResume(hum, "hum", 1.0f, 1.0f, true), hum);
    EXPECT_FLOAT_EQ(audio.position(hum), 0.125f);
    VoiceId other = audio.playOrResume(hum, "quarter");
    EXPECT_FALSE(audio.isPlaying(hum));
    EXPECT_TRUE(audio.isPlaying(other));

    // An ended or null previous voice simply starts the sound.
    EXPECT_TRUE(audio.isPlaying(audio.playOrResume(VoiceId{}, "quarter")));
}

TEST_F(VoiceTest, BusyVoicesGiveWayOldestOneShotFirstNeverALoop) {
    openWith(3);
    VoiceId loop = audio.play("hum", 1.0f, 1.0f, true);
    VoiceId oldest = audio.play("second");
    VoiceId newer = audio.play("second");
    VoiceId newest = audio.play("second");
    EXPECT_FALSE(newest.isNull());
    EXPECT_TRUE(audio.isPlaying(loop));
    EXPECT_FALSE(audio.isPlaying(oldest));
    EXPECT_TRUE(audio.isPlaying(newer));
    EXPECT_TRUE(audio.isPlaying(newest));

    openWith(2);
    VoiceId a = audio.play("hum", 1.0f, 1.0f, true);
    VoiceId b = audio.play("hum", 1.0f, 1.0f, true);
    EXPECT_TRUE(audio.play("quarter").isNull());
    EXPECT_TRUE(audio.isPlaying(a));
    EXPECT_TRUE(audio.isPlaying(b));
}

TEST_F(VoiceTest, UnknownSoundsAndNullIdsAreHarmless) {
    VoiceId none = audio.play("no_such_sound");
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(audio.isPlaying(none));
    audio.stop(none);
    audio.pause(none);
    audio.resume(none);
    audio.setPitch(none, 2.0f);
    audio.setVolume(none, 0.5f);
    EXPECT_EQ(audio.position(none), 0.0f);
    EXPECT_FALSE(audio.isPlaying(VoiceId{999, 1}));
    EXPECT_STREQ(audio.backendName(), "silent");
    EXPECT_EQ(audio.soundingVoiceCount(), 0);
}

TEST(VoiceIdTest, BitsRoundTripAndNullIsZero) {
    EXPECT_EQ(VoiceId{}.bits(), 0u);
    EXPECT_TRUE(VoiceId::fromBits(0).isNull());
    const VoiceId ids[] = {{0, 1}, {31, 7}, {5, 0xffffffffu}};
    for (VoiceId id : ids) {
        EXPECT_NE(id.bits(), 0u);
        EXPECT_EQ(VoiceId::fromBits(id.bits()), id);
    }
}

TEST(VariedPitchTest, SameSeedSamePitchWithinTheSpread) {
    float low = 2.0f, high = 0.0f;
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        float pitch = variedPitch(seed, 2.0f);
        EXPECT_EQ(pitch, variedPitch(seed, 2.0f));
        low = std::min(low, pitch);
        high = std::max(high, pitch);
    }
    const float twoSemitones = std::pow(2.0f, 2.0f / 12.0f);
    EXPECT_GE(low, 1.0f / twoSemitones - 1e-6f);
    EXPECT_LE(high, twoSemitones + 1e-6f);
    // Neighbouring seeds scatter over most of the range, both sides of 1.
    EXPECT_LT(low, 1.0f / std::pow(2.0f, 1.5f / 12.0f));
    EXPECT_GT(high, std::pow(2.0f, 1.5f / 12.0f));
    EXPECT_EQ(variedPitch(42, 0.0f), 1.0f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The silent backend's record: every start with its game time, nothing for a resume, a loop
// kept going, an unknown sound or a stop; taking over a voice is a start of its own.
TEST(SoundRecord, KeepsEveryStartWithItsGameTimeAndNothingElse) {
    AudioEngine audio;
    AudioSettings settings;
    settings.forceSilent = true;
    settings.recordStarts = true;
    settings.voiceCount = 2;
    settings.mute = true;  // muted sound still starts: the logic runs, only the device is quiet
    audio.open(timingBank(), settings);
    ASSERT_NE(audio.recordedStarts(), nullptr);

    audio.setClock(0.5);
    VoiceId hum = audio.play("hum", 0.5f, 1.0f, true);
    audio.play("nothing such");
    audio.setClock(0.75);
    hum = audio.playOrResume(hum, "hum", 0.5f, 1.0f, true);  // the loop keeps going
    VoiceId half = audio.play("half", 1.0f, 1.5f);
    audio.pause(half);
    half = audio.playOrResume(half, "half", 1.0f, 1.5f);  // resumes where it was
    audio.stop(half);
    audio.setClock(1.0);
    audio.play("quarter");
    audio.play("second");  // takes over the oldest one-shot

    const std::vector<SoundStart>& starts = *audio.recordedStarts();
    ASSERT_EQ(starts.size(), 4u);
    const struct {
        double seconds;
        const char* sound;
        float volume, pitch;
        bool loop;
    } expected[] = {{0.5, "hum", 0.5f, 1.0f, true},
                    {0.75, "half", 1.0f, 1.5f, false},
                    {1.0, "quarter", 1.0f, 1.0f, false},
                    {1.0, "second", 1.0f, 1.0f, false}};
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].seconds, expected[i].seconds);
        EXPECT_EQ(starts[i].sound, expected[i].sound);
        EXPECT_EQ(starts[i].volume, expected[i].volume);
        EXPECT_EQ(starts[i].pitch, expected[i].pitch);
        EXPECT_EQ(starts[i].loop, expected[i].loop);
    }
}

TEST(SoundRecord, IsKeptOnlyWhenAskedFor) {
    AudioEngine audio;
    AudioSettings settings;
    settings.forceSilent = true;
    audio.open(timingBank(), settings);
    audio.play("half");
    EXPECT_EQ(audio.recordedStarts(), nullptr);
}

}  // namespace
}  // namespace engine
