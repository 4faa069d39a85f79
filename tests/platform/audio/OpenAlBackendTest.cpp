// The OpenAL backend follows the engine's voices. OpenAL Soft's "null" driver stands in for
// a sound card, so this runs on machines without one and makes no noise where there is one.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"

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
            "beep": { "layers": [ { "duration": 0.25 } ] },
            "long": { "layers": [ { "duration": 2.0 } ] }
        })",
                                      "test"));
        AudioSettings settings;
        settings.voiceCount = 4;
        settings.openDevice = makeOpenAlBackend;
        audio.open(std::move(bank), settings);
        if (std::string(audio.backendName()) != "openal") { GTEST_SKIP() << "OpenAL Soft's null driver did not open here"; }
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

// The device plays a little behind the game (its output latency): a one-shot whose end the
// game clock has passed is left to play out there, or a sound shorter than a frame or two (a
// 30 ms tick in a slow frame) would be stopped before a single sample reached the speaker.
TEST_F(OpenAlBackendTest, OneShotEndingOnTheGameClockPlaysOutOnTheDevice) {
    VoiceId last = audio.play("long");
    audio.update(2.0f);  // over on the game clock; the device has played next to nothing of it
    EXPECT_FALSE(audio.isPlaying(last));
    EXPECT_EQ(audio.soundingVoiceCount(), 1) << "stopped on the device before it was heard";

    // The next sound takes a device source that is not still playing out another one.
    VoiceId next = audio.play("beep");
    EXPECT_EQ(audio.soundingVoiceCount(), 2);
    EXPECT_NE(next.index, last.index);
}

TEST_F(OpenAlBackendTest, AStoppedOrTakenOverVoiceStopsOnTheDeviceAtOnce) {
    VoiceId a = audio.play("long");
    audio.stop(a);
    EXPECT_EQ(audio.soundingVoiceCount(), 0);
    for (int i = 0; i < 5; ++i) audio.play("long");  // four voices: the fifth takes over the oldest
    EXPECT_EQ(audio.soundingVoiceCount(), 4);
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
