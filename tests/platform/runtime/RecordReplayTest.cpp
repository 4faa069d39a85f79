// Device input recorded as an input script and played back: the replay's pointer is the
// recording's, frame by frame, edges and deltas included, and so is what the colliders heard.
// The device input comes the way a window gives it: bursts of events between game frames,
// clicks quicker than a frame, long still spells.
#include "tests/platform/runtime/RuntimeTestSupport.h"

#include <random>
#include <sstream>

#include "platform/input/ScriptRecorder.h"
#include "platform/runtime/FrameClock.h"

using namespace enginetest;

namespace {

// What one frame showed an observer. Equality compares the floats exactly, with no tolerance, so a
// replay that is off by one rounding step counts as different.
struct Seen {
    uint64_t frame;
    glm::vec2 position, delta;
    bool held, pressed, released;
    bool operator==(const Seen& o) const {
        return frame == o.frame && position == o.position && delta == o.delta && held == o.held && pressed == o.pressed &&
               released == o.released;
    }
};

// Lets a failed ASSERT_EQ print both frames in words rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "frame " << s.frame << " at " << s.position.x << "," << s.position.y << " delta " << s.delta.x << ","
               << s.delta.y << (s.held ? " held" : "") << (s.pressed ? " pressed" : "") << (s.released ? " released" : "");
}

// The observer keeps a reference to `seen`, so the vector must outlive every frame the run still
// plays.
void watch(TestRun& run, std::vector<Seen>& seen) {
    run.runtime().setInputObserver([&seen](uint64_t frame, const PointerState& p) {
        seen.push_back({frame, p.position, p.delta, p.held, p.pressed, p.released});
    });
}

// Random device input over the "rays" scene's colliders for `frames` game frames.
std::string recordRandomPlay(TestRun& run, std::vector<Seen>& seen, int frames, unsigned seed) {
    std::ostringstream script;
    // The recorder hands over its script line by line; each line gets its newline here, so the
    // collected text can be passed to a TestRun as it is.
    ScriptRecorder recorder(kFrame, [&script](const std::string& line) { script << line << '\n'; });
    // This observer refers to the local recorder and script, so the run must play no further frame
    // once this function has returned.
    run.runtime().setInputObserver([&](uint64_t frame, const PointerState& p) {
        seen.push_back({frame, p.position, p.delta, p.held, p.pressed, p.released});
        recorder.frame(frame, p);
    });
    std::mt19937 random(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    // Kept outside both loops: a press may last over many bursts and still spells until a later
    // event toggles it.
    bool held = false;
    for (int f = 0; f < frames; ++f) {
        const int events = int(random() % 4);  // none, or a burst between two game frames
        for (int e = 0; e < events; ++e) {
            if (random() % 5 == 0) held = !held;
            // Off-grid positions, so every digit of a float must survive the script.
            run.runtime().pointerFromDevice({uniform(400.0f, 680.0f) + 1.0f / 3.0f, uniform(820.0f, 1100.0f)}, held);
        }
        run.frame();
        // The inner loop advances `f` too, so still frames count towards `frames`; a spell begun
        // near the end runs past that number.
        if (f == 100 || random() % 20 == 0)  // a still spell of up to 1.5 s, and once one longer than a wait line
            for (int still = f == 100 ? 700 : int(random() % 90); still > 0; --still, ++f) run.frame();
    }
    return script.str();
}

}  // namespace

TEST(RecordReplay, APlayedPointerRecordedAsAScriptReplaysFrameForFrame) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<Seen> played, replayed;
        std::string script;
        std::vector<PointerLog::Event> heard;
        {
            TestRun run("rays");
            ASSERT_TRUE(run.ok());
            script = recordRandomPlay(run, played, 1500, seed);
            // Copied out, because the run ends with this scope while its events are compared with
            // the replay's further down.
            heard = run.behaviour<PointerLog>("Middle").events;
        }
        // Guards against an empty comparison, and makes the later `played.back()` valid.
        ASSERT_GT(played.size(), 1400u);
        TestRun replay("rays", script);
        ASSERT_TRUE(replay.ok());
        watch(replay, replayed);
        // The last frame's number serves as the number of frames to play, since frames count from
        // 1 and the observer is called once for each.
        replay.frames(int(played.back().frame));
        ASSERT_EQ(replayed.size(), played.size());
        for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(replayed[i], played[i]) << "frame " << i + 1 << "\n" << script;
        const auto& replayHeard = replay.behaviour<PointerLog>("Middle").events;
        ASSERT_EQ(replayHeard.size(), heard.size());
        EXPECT_GT(heard.size(), 3u) << "the random play should have pressed the middle collider";
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(replayHeard[i].kind, heard[i].kind);
            EXPECT_EQ(replayHeard[i].frame, heard[i].frame);
        }
    }
}

TEST(RecordReplay, AClickQuickerThanAFrameIsAPressInOneFrameAndItsReleaseInTheNext) {
    TestRun run("rays");
    ASSERT_TRUE(run.ok());
    std::vector<Seen> seen;
    watch(run, seen);
    // One frame without input comes first, so seen[0] is idle and the three queued events show up
    // from seen[1] on.
    run.frame();
    run.runtime().pointerFromDevice({540, 960}, true);
    run.runtime().pointerFromDevice({540, 960}, false);
    run.runtime().pointerFromDevice({560, 960}, true);  // and a second press, a frame later still
    run.frames(4);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[1].pressed && seen[1].held && !seen[1].released);
    EXPECT_TRUE(seen[2].released && !seen[2].held && !seen[2].pressed);
    EXPECT_TRUE(seen[3].pressed && seen[3].held);
    EXPECT_EQ(seen[3].position, glm::vec2(560, 960));
    // The move from 540 to 560 appears only together with the second press, so the queued position
    // did not leak into the two frames before.
    EXPECT_EQ(seen[3].delta, glm::vec2(20, 0));
    EXPECT_FALSE(seen[4].pressed || seen[4].released);
    EXPECT_EQ(run.behaviour<PointerLog>("Middle").kinds(), (std::vector<std::string>{"down", "up", "down", "drag"}));
}

// Writes a wait as text, parses it back and counts it down with the player's own function.
// Rounding in the text could cost or add a frame, hence the lengths on both sides of one second
// and just under ten.
TEST(RecordReplay, AWaitIsWrittenSoThePlayerSpendsExactlyItsFrames) {
    for (int frames : {1, 2, 3, 15, 59, 60, 61, 599, 600}) {
        SCOPED_TRACE(frames);
        const std::string text = ScriptRecorder::waitSeconds(frames, FrameClock::kGameFrame);
        float remaining = std::strtof(text.c_str(), nullptr);
        int spent = 0;
        // The frame in which the countdown ends is counted as well. The bound of `frames + 5`
        // stops the loop if the countdown never finishes.
        do ++spent;
        while (!ScriptPlayer::countDown(remaining, FrameClock::kGameFrame) && spent < frames + 5);
        EXPECT_EQ(spent, frames) << "wait " << text;
    }
    EXPECT_EQ(ScriptRecorder::waitSeconds(60, FrameClock::kGameFrame), "1.000");
    EXPECT_EQ(ScriptRecorder::shortest(540.0f), "540");
    EXPECT_EQ(ScriptRecorder::shortest(960.5f), "960.5");
    // A third has no finite decimal form, yet its text must read back as the very same float; the
    // exact comparison of replayed positions depends on that.
    EXPECT_EQ(std::strtof(ScriptRecorder::shortest(1.0f / 3.0f).c_str(), nullptr), 1.0f / 3.0f);
}

// ---- the fixed game frame -------------------------------------------------------------------

TEST(FrameClock, DisplayFramesOfAnyRateGiveSixtyGameFramesASecond) {
    // Each display frame adds 60 / rate game frames, and the whole ones fall due. At 144 Hz that
    // is 0.417 a time: 0.417, 0.833, 1.25 gives 0, 0, 1 and carries 0.25 over. At 24 Hz it is 2.5,
    // hence 2, 3, 2, 3.
    struct Case {
        double displayRate;
        std::vector<int> first;  // game frames due on the first display frames
    } cases[] = {
        {60.0, {1, 1, 1, 1}},
        {30.0, {2, 2, 2}},
        {144.0, {0, 0, 1, 0, 1, 0, 0, 1}},
        {24.0, {2, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayRate);
        FrameClock clock;
        std::vector<int> first;
        for (size_t i = 0; i < c.first.size(); ++i) first.push_back(clock.advance(1.0 / c.displayRate));
        EXPECT_EQ(first, c.first);
        // A fresh clock, so no remainder from the first check enters the total. The ten seconds
        // end right on a game frame boundary, where accumulated rounding error could lose the last
        // frame.
        FrameClock second;
        int total = 0;
        for (int i = 0; i < int(c.displayRate) * 10; ++i) total += second.advance(1.0 / c.displayRate);
        EXPECT_EQ(total, 600) << "ten seconds of display";
    }
}

TEST(FrameClock, ALongDisplayFrameIsClampedAndAPauseForgetsTheRemainder) {
    FrameClock clock;
    // Five seconds would be 300 game frames; the clamp hands out its maximum instead, and the next
    // line checks that the rest is dropped rather than paid back later.
    EXPECT_EQ(clock.advance(5.0), FrameClock::kMostFramesPerDisplay) << "a five-second stall";
    EXPECT_LE(clock.advance(0.0), 1) << "and no debt of frames after it";
    EXPECT_EQ(clock.advance(-1.0), 0);
    // 0.01 s is 0.6 of a game frame, enough to leave a clear remainder for the reset to forget.
    clock.advance(0.01);
    EXPECT_GT(clock.progress(), 0.5);
    clock.reset();
    EXPECT_EQ(clock.progress(), 0.0);
    // With the old 0.6 still held, this second 0.6 would make 1.2 and a frame would fall due. From
    // zero it takes the next 0.0067 s, 0.0167 in all, to pass 1/60 s.
    EXPECT_EQ(clock.advance(0.01), 0);
    EXPECT_EQ(clock.advance(0.0067), 1);
}
