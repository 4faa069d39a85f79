// Tween time against the game clock: a tween of length d started at game time t ends on the
// first frame at or after t + d, and a tween started from another's completion starts at that
// completion time, carrying the remainder of the frame. Played on the real frame loop at
// several display rates.
#include "tests/platform/runtime/RuntimeTestSupport.h"

#include <cmath>

using namespace enginetest;

namespace {

// From its frame hook at `startFrame`: one linear 0 -> 1 tween of `single` seconds, and a
// chain of linear 0 -> 1 tweens whose every step starts from the completion of the one before.
// It writes down the game time of every completion and what each value read on every frame.
class TweenClock : public Behaviour {
public:
    static constexpr int kStartFrame = 7;  // not the first frame, so a start is no special case
    static constexpr float kSingle = 0.5f;
    static constexpr float kChain[3] = {0.5f, 0.3f, 0.2f};

    struct Sample {
        double time;
        float single, chain;
        int step;  // the chain step that `chain` belongs to, 3 once it has ended
    };
    double startedAt = -1.0;
    double singleEnded = -1.0;
    double chainEnded[3] = {-1.0, -1.0, -1.0};
    std::vector<Sample> samples;

    void update() override {
        if (world().frame == kStartFrame) begin();
    }
    // After the tweens of the frame: the frame loop runs the frame hooks first, so the value
    // a hook reads is the one last frame's tweens wrote. Sampled from the test instead.
    void sample() { samples.push_back({world().time, single_, chain_, step_}); }

    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<TweenClock>("TweenClock", {}, {});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }

private:
    void begin() {
        startedAt = world().time;
        tweenValue(
            entity(), [this] { return single_; }, [this](float v) { single_ = v; }, 1.0f, kSingle)
            .ease(Ease::Linear)
            .onComplete([this] { singleEnded = world().time; });
        chainStep(0);
    }
    void chainStep(int step) {
        step_ = step;
        chain_ = 0.0f;
        tweenValue(
            entity(), [this] { return chain_; }, [this](float v) { chain_ = v; }, 1.0f, kChain[step])
            .ease(Ease::Linear)
            .onComplete([this, step] {
                chainEnded[step] = world().time;
                if (step + 1 < 3) chainStep(step + 1);
                else step_ = 3;
            });
    }
    float single_ = 0.0f, chain_ = 0.0f;
    int step_ = -1;
};

// The time of the first frame at or after `at`, on a clock that adds `dt` each frame.
double firstFrameAtOrAfter(double at, double dt, double from) {
    double t = from;
    while (t + 1e-6 < at) t += dt;
    return t;
}

}  // namespace

TEST(TweenClock, TweensEndOnTheFirstFrameAtOrAfterTheirEndAndChainsCarryTheRemainder) {
    BehaviourRegistry::add(TweenClock::Type());
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(testing::Message() << fps << " frames a second");
        TestRun run("tween_clock");
        ASSERT_TRUE(run.ok());
        const float dt = 1.0f / static_cast<float>(fps);
        TweenClock& clock = run.behaviour<TweenClock>("Clock");
        for (int i = 0; i < 2 * fps && clock.chainEnded[2] < 0.0; ++i) {
            run.runtime().frame(dt);
            if (clock.startedAt >= 0.0) clock.sample();
        }
        ASSERT_GE(clock.startedAt, 0.0);
        const double t0 = clock.startedAt;
        // The clock's own frames, so the float frame time adds up as the loop's does.
        auto frameAtOrAfter = [&](double at) { return firstFrameAtOrAfter(at, dt, t0); };

        EXPECT_NEAR(clock.singleEnded, frameAtOrAfter(t0 + TweenClock::kSingle), 1e-6);
        double chainStart = t0;
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(testing::Message() << "chain step " << step);
            const double end = chainStart + TweenClock::kChain[step];
            EXPECT_NEAR(clock.chainEnded[step], frameAtOrAfter(end), 1e-6);
            chainStart = end;  // the next step starts at this one's end, not at the frame's
        }

        // Every frame, the linear values are where exact time puts them.
        for (const TweenClock::Sample& s : clock.samples) {
            SCOPED_TRACE(testing::Message() << "at " << s.time - t0 << " s after the start");
            double single = std::min(1.0, (s.time - t0) / TweenClock::kSingle);
            EXPECT_NEAR(s.single, single, 1e-4);
            if (s.step < 0 || s.step > 2) continue;
            double stepStart = t0;
            for (int k = 0; k < s.step; ++k) stepStart += TweenClock::kChain[k];
            EXPECT_NEAR(s.chain, (s.time - stepStart) / TweenClock::kChain[s.step], 1e-4);
        }
    }
}
