// The OpenAL backend follows the engine's voices. OpenAL Soft's "null" driver stands in for
// a sound card, so this runs on machines without one and makes no noise where there is one.
#include "platform/audio/Audio.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// OpenAL Soft picks its driver when it is first called, so this must be set before then.
const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

class OpenAlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNullDriver);
        SoundBank bank;
        ASSERT_TRUE(bank.loadFromText(R"({
            "hum":  { "loop": true, "layers": [ { "duration": 0.5 } ] },
            "beep": { "layers": [ { "duration": 0.25 } ] }
        })", "test"));
        AudioSettings settings;
        settings.voiceCount = 4;
        audio.open(std::move(bank), settings);
        if (std::string(audio.backendName()) != "openal") {
            GTEST_SKIP() << "OpenAL Soft's null driver did not open here";
        }
    }

    AudioEngine audio;
};

TEST_F(OpenAlBackendTest, DeviceSourcesFollowTheVoices) {
    VoiceId a = audio.play("hum", 1.0f, 1.0f, true);
    VoiceId b = audio.play("hum", 0.5f, 1.5f, true);
    EXPECT_EQ(audio.soundingVoiceCount(), 2);

    audio.pause(a);
    EXPECT_EQ(audio.soundingVoiceCount(), 1);
    audio.resume(a);
    EXPECT_EQ(audio.soundingVoiceCount(), 2);

    audio.pauseAll();
    EXPECT_EQ(audio.soundingVoiceCount(), 0);
    EXPECT_TRUE(audio.isPlaying(a));
    audio.resumeAll();
    EXPECT_EQ(audio.soundingVoiceCount(), 2);

    audio.stop(b);
    EXPECT_EQ(audio.soundingVoiceCount(), 1);
    EXPECT_EQ(audio.playOrResume(a, "hum", 1.0f, 1.0f, true), a);
    EXPECT_EQ(audio.soundingVoiceCount(), 1);
    audio.stopAll();
    EXPECT_EQ(audio.soundingVoiceCount(), 0);
}

TEST_F(OpenAlBackendTest, OneShotEndingOnTheGameClockStopsOnTheDevice) {
    VoiceId beep = audio.play("beep");
    audio.update(0.25f);  // ends on the engine's clock, whatever the device has played
    EXPECT_FALSE(audio.isPlaying(beep));
    EXPECT_EQ(audio.soundingVoiceCount(), 0);
}

TEST_F(OpenAlBackendTest, MuteSilencesTheListenerOnly) {
    VoiceId hum = audio.play("hum", 1.0f, 1.0f, true);
    audio.setMuted(true);
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_TRUE(audio.isPlaying(hum));
    EXPECT_EQ(audio.soundingVoiceCount(), 1);
    audio.setMuted(false);
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f);
}

}  // namespace
}  // namespace engine
