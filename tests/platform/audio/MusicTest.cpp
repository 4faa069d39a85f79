// The music channel on the silent backend: it loops, ducks under a jingle and comes back,
// holds with pauseAll, and fades out and waits while switched off.
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Opens a silent engine with music already requested at gain 0.5. The tune is 4 beats at 120 a
// minute, so it loops every 2 s; "win" and "pop" both last 1 s and differ only in the jingle flag.
// Time passes only through frames(), which makes positions and fades repeatable.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundBank bank;
        ASSERT_TRUE(bank.loadFromText(R"({
            "tune":   { "loop": true, "tempo": 120, "beats": 4, "layers": [ { "melody": "C5 E5 G5 C6" } ] },
            "win":    { "jingle": true, "layers": [ { "duration": 1.0 } ] },
            "pop":    { "layers": [ { "duration": 1.0 } ] }
        })",
                                      "music"));
        AudioSettings settings;
        settings.forceSilent = true;
        settings.recordStarts = true;
        // The bank is moved into the engine, so the local one must not be used after this.
        audio.open(std::move(bank), settings);
        audio.playMusic("tune", 0.5f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) audio.update(kFrame);
    }
    // Counts how often the tune was started as a loop. A result of 1 at the end of a test shows
    // that looping, ducking, pausing or switching never restarted it.
    int musicStarts() const {
        int n = 0;
        for (const SoundStart& s : *audio.recordedStarts()) n += s.sound == "tune" && s.loop;
        return n;
    }
    float gain() const { return audio.musicState().gain; }

    AudioEngine audio;
};

TEST_F(MusicTest, FadesInAndLoopsOnAsOneVoice) {
    frames(1);
    ASSERT_TRUE(audio.musicState().started);
    EXPECT_LT(gain(), 0.05f);
    frames(60 * 5);  // two and a half times round its 2 s
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    EXPECT_TRUE(audio.musicState().sounding);
    // 301 updates are about 5.017 s. Taking off two rounds of 2 s leaves about 1.017 s, inside the
    // tolerance of 0.02.
    EXPECT_NEAR(audio.musicState().position, 1.0f, 0.02f);
    EXPECT_EQ(musicStarts(), 1);
}

TEST_F(MusicTest, DucksUnderAJingleOnlyAndComesBack) {
    frames(120);
    ASSERT_FLOAT_EQ(gain(), 0.5f);
    audio.play("pop");
    frames(20);
    EXPECT_FLOAT_EQ(gain(), 0.5f) << "a plain sound ducked the music";
    audio.play("win");
    frames(1);
    EXPECT_LT(gain(), 0.5f) << "the duck did not begin in the jingle's frame";
    EXPECT_GT(gain(), 0.5f * AudioEngine::kMusicDucked) << "the duck jumped instead of gliding";
    // This makes 31 frames since the jingle began, about half its length: long enough for the
    // glide down to finish while it still sounds.
    frames(30);
    EXPECT_FLOAT_EQ(gain(), 0.5f * AudioEngine::kMusicDucked);
    // Now 91 frames have passed and the jingle ended at about 60, so the gain is caught on its way
    // between the ducked and the full level.
    frames(60);  // the jingle has ended; the music glides back up
    EXPECT_GT(gain(), 0.5f * AudioEngine::kMusicDucked);
    EXPECT_LT(gain(), 0.5f);
    frames(60);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    EXPECT_EQ(musicStarts(), 1);
}

TEST_F(MusicTest, HoldsWithPauseAllAndGoesOnWhereItWas) {
    frames(30);
    const float at = audio.musicState().position;
    audio.pauseAll();
    EXPECT_FALSE(audio.musicState().sounding);
    frames(100);
    EXPECT_FLOAT_EQ(audio.musicState().position, at);
    audio.resumeAll();
    EXPECT_TRUE(audio.musicState().sounding);
    frames(6);
    // Six frames are 0.1 s. The position was near 0.5 s when paused, far from the 2 s wrap, so
    // plain addition holds.
    EXPECT_NEAR(audio.musicState().position, at + 0.1f, 1e-3f);
    EXPECT_EQ(musicStarts(), 1);
}

TEST_F(MusicTest, SwitchedOffFadesOutAndWaitsSwitchedOnGoesOnThere) {
    frames(120);
    audio.setMusicOn(false);
    frames(1);
    EXPECT_GT(gain(), 0.0f) << "the music was cut, not faded";
    frames(30);
    EXPECT_FLOAT_EQ(gain(), 0.0f);
    EXPECT_FALSE(audio.musicState().sounding);
    // Read after the fade has ended, because the tune keeps moving while it fades. From here the
    // position must stand still.
    const float at = audio.musicState().position;
    frames(200);
    EXPECT_FLOAT_EQ(audio.musicState().position, at);
    audio.setMusicOn(true);
    frames(2);
    EXPECT_TRUE(audio.musicState().sounding);
    EXPECT_GT(audio.musicState().position, at);
    // Two frames advance at most about 0.033 s, so the bound of 0.05 rules out a jump over the
    // time spent switched off.
    EXPECT_LT(audio.musicState().position, at + 0.05f);
    frames(60);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    EXPECT_EQ(musicStarts(), 1);
}

// The switch is thrown before playMusic(), so the request has to be remembered without starting a
// voice. The first update after switching on starts it, with no second playMusic() call.
TEST(MusicOff, FromTheStartNothingPlaysUntilSwitchedOn) {
    SoundBank bank;
    ASSERT_TRUE(bank.loadFromText(R"({ "tune": { "loop": true, "layers": [ { "duration": 1 } ] } })", "music"));
    AudioEngine audio;
    AudioSettings settings;
    settings.forceSilent = true;
    settings.recordStarts = true;
    audio.open(std::move(bank), settings);
    audio.setMusicOn(false);
    audio.playMusic("tune");
    for (int i = 0; i < 60; ++i) audio.update(kFrame);
    EXPECT_FALSE(audio.musicState().started);
    EXPECT_TRUE(audio.recordedStarts()->empty());
    audio.setMusicOn(true);
    audio.update(kFrame);
    EXPECT_TRUE(audio.musicState().sounding);
}

}  // namespace
}  // namespace engine
