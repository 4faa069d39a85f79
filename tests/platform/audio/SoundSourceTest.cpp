// Sound sources as game code uses them: the component's play, pause, stop, isPlaying and pitch
// through the Runtime's sound service, timed by the frame loop's virtual clock on the silent
// backend, and held while the runtime is paused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/World.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/morsela-sound-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        RuntimeOptions options;
        options.contentRoot = MORSELA_SOURCE_DIR "/tests/fixtures/present";  // "hum" lasts 0.5 s
        options.dataDir = folder;
        runtime = std::make_unique<Runtime>(options);
        ASSERT_TRUE(runtime->start());
        source = &runtime->world().createEntity("Speaker").add<SoundSource>();
        source->sound = "hum";
    }

    // Frames until the source stops playing; caps at `limit`.
    int framesUntilSilent(int limit = 1000) {
        int frames = 0;
        while (source->isPlaying() && frames < limit) {
            runtime->frame(kFrame);
            ++frames;
        }
        return frames;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) runtime->frame(kFrame);
    }

    std::unique_ptr<Runtime> runtime;
    SoundSource* source = nullptr;
};

TEST_F(SoundSourceTest, PlaysForItsLengthOverItsPitch) {
    struct Case {
        float pitch;
        int frames;
    };
    for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
        SCOPED_TRACE(c.pitch);
        source->pitch = c.pitch;
        source->play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(framesUntilSilent(), c.frames);
    }
    // Doubling the pitch halfway plays the second half in half the time: 15 + 8 frames.
    source->pitch = 1.0f;
    source->play();
    frames(15);
    source->setPitch(2.0f);
    EXPECT_EQ(framesUntilSilent(), 8);
}

TEST_F(SoundSourceTest, PauseHoldsItsPlaceAndPlayResumesThere) {
    source->play();
    frames(12);  // 0.2 s in
    source->pause();
    EXPECT_FALSE(source->isPlaying());
    frames(120);
    source->play();  // resumes: 0.3 s left
    EXPECT_EQ(framesUntilSilent(), 18);
}

TEST_F(SoundSourceTest, StopEndsItAtOnceAndPlayStartsAgain) {
    source->play();
    frames(10);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->voice, 0u);
    source->play();
    EXPECT_EQ(framesUntilSilent(), 30);
}

TEST_F(SoundSourceTest, APausedRuntimeHoldsTheSoundWithoutStoppingIt) {
    source->play();
    frames(12);
    const double pausedAt = runtime->world().time;
    runtime->setPaused(engine::PauseReason::focus, true);  // the window lost focus
    frames(120);
    EXPECT_TRUE(source->isPlaying()) << "a focus pause is not the game's own pause";
    EXPECT_EQ(runtime->world().time, pausedAt) << "no game time passes";
    runtime->setPaused(engine::PauseReason::focus, false);
    EXPECT_EQ(framesUntilSilent(), 18);
}

TEST_F(SoundSourceTest, PlayOnAwakeStartsOnceWhenItsEntityFirstRuns) {
    Entity& later = runtime->world().createEntity("Later");
    later.setActive(false);
    SoundSource& awake = later.add<SoundSource>();
    awake.sound = "hum";
    awake.playOnAwake = true;
    frames(5);
    EXPECT_FALSE(awake.isPlaying()) << "not while its entity is inactive";
    later.setActive(true);
    runtime->frame(kFrame);
    EXPECT_TRUE(awake.isPlaying());
    frames(40);
    EXPECT_FALSE(awake.isPlaying()) << "played once, not again when it ends";
}

}  // namespace
}  // namespace engine
