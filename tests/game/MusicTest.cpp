// The music in the game: one loop from the first frame on, under the loading screen and every
// level through their scene changes, ducked under the win and lose jingles, held while the game
// is paused, and switched by the player's music setting at the start and while the game runs.
// Played by the built-in player through the real pointer path on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/SaveKeys.h"
#include "platform/audio/Audio.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::AudioEngine;

namespace {

struct Heard {
    double t;
    float gain;
    float position;
    bool sounding;
    std::string scene;
};

int tuneStarts(GameRun& run) {
    int n = 0;
    for (const engine::SoundStart& s : *run.runtime().audio().recordedStarts()) n += s.sound == "tune";
    return n;
}

}  // namespace

TEST(GameMusic, OneLoopRunsUnderEverySceneAndStepsBackForEachVerdictJingle) {
    GameRun run({.dataDir = tempDir("music"), .seed = 3, .autoplay = true});
    ASSERT_TRUE(run.ok());
    const AudioEngine& audio = run.runtime().audio();
    run.frame();
    ASSERT_TRUE(audio.musicState().started) << "no music in the first frame";
    const engine::VoiceId voice = audio.musicState().voice;
    const float loop = audio.bank().lengthSeconds("tune");
    std::vector<Heard> heard;
    int sceneChanges = 0;
    std::string last = run.scene();
    // Long enough for the loading screen, two levels and the hand-offs between, and more than
    // one time round the loop.
    ASSERT_TRUE(run.until(
        [&] {
            const AudioEngine::MusicState m = audio.musicState();
            heard.push_back({run.time(), m.gain, m.position, m.sounding, run.scene()});
            EXPECT_EQ(m.voice, voice) << "the music restarted at " << run.time() << " s in scene " << run.scene();
            if (run.scene() != last) ++sceneChanges, last = run.scene();
            return sceneChanges >= 4 && run.time() > loop + 2.0;
        },
        120.0));
    EXPECT_EQ(tuneStarts(run), 1);
    // The loop's place follows the game clock through every scene change and round its end.
    const double started = heard.front().t - heard.front().position;
    for (const Heard& h : heard) {
        ASSERT_TRUE(h.sounding) << h.t << " s";
        const double expected = std::fmod(h.t - started, double(loop));
        const double off = std::fabs(expected - h.position);
        ASSERT_LT(std::min(off, loop - off), 0.002) << "the loop lost its place at " << h.t << " s";
    }
    auto gainAt = [&](double t) {
        for (const Heard& h : heard)
            if (h.t >= t - 1e-6) return h.gain;
        return heard.back().gain;
    };
    // Every win and lose jingle: the music is down under it, and back to full after it.
    int jingles = 0;
    for (const engine::SoundStart& s : *audio.recordedStarts()) {
        if (s.sound != "win" && s.sound != "lose") continue;
        if (s.seconds + 3.0 > heard.back().t) continue;
        ++jingles;
        SCOPED_TRACE(s.sound + " at " + std::to_string(s.seconds) + " s");
        EXPECT_LT(gainAt(s.seconds), 1.0f) << "no step back in the jingle's own frame";
        EXPECT_FLOAT_EQ(gainAt(s.seconds + AudioEngine::kMusicDuckSeconds + 0.05), AudioEngine::kMusicDucked);
        const double ends = s.seconds + audio.bank().lengthSeconds(s.sound);
        EXPECT_FLOAT_EQ(gainAt(ends - 0.05), AudioEngine::kMusicDucked) << "back up under the jingle";
        EXPECT_FLOAT_EQ(gainAt(ends + AudioEngine::kMusicFadeSeconds + 0.05), 1.0f) << "not back after the jingle";
    }
    EXPECT_GE(jingles, 2) << "too few verdicts to check the duck";
}

TEST(GameMusic, HoldsWhileTheGameIsPausedAndGoesOnWhereItWas) {
    GameRun run({.dataDir = tempDir("music"), .autoplay = true});
    ASSERT_TRUE(run.ok());
    run.seconds(2.0);
    const AudioEngine& audio = run.runtime().audio();
    const float at = audio.musicState().position;
    run.runtime().setPaused(engine::PauseReason::panel, true);  // the pause panel
    EXPECT_FALSE(audio.musicState().sounding);
    for (int frame = 0; frame < 300; ++frame) run.frame();  // five seconds of paused frames
    EXPECT_FLOAT_EQ(audio.musicState().position, at);
    run.runtime().setPaused(engine::PauseReason::panel, false);
    EXPECT_TRUE(audio.musicState().sounding);
    run.seconds(0.5);
    EXPECT_NEAR(audio.musicState().position, at + 0.5f, 0.01f);
    EXPECT_EQ(tuneStarts(run), 1);
}

TEST(GameMusic, TheMusicSettingHoldsFromTheStartAndTakesEffectWhileRunning) {
    struct Case {
        int stored;   // settings.music_off when the game starts
        int written;  // what the game writes two seconds in
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", written " + std::to_string(c.written));
        const std::string data = tempDir("music");
        seedSettings(data, {{keys::MusicOff.name, c.stored}});
        GameRun run({.dataDir = data, .autoplay = true});
        ASSERT_TRUE(run.ok());
        const AudioEngine& audio = run.runtime().audio();
        run.seconds(2.0);
        EXPECT_EQ(audio.musicState().sounding, c.stored == 0);
        EXPECT_EQ(tuneStarts(run), c.stored == 0 ? 1 : 0) << "music was started while it was off";
        run.world().services.settings->setInt(keys::MusicOff.name, c.written);
        run.seconds(AudioEngine::kMusicFadeSeconds + 0.1);
        EXPECT_EQ(audio.musicState().sounding, c.written == 0);
        EXPECT_FLOAT_EQ(audio.musicState().gain, c.written == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(tuneStarts(run), c.stored == 0 || c.written == 0 ? 1 : 0);
    }
}
