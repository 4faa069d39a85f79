// Cost of the tween engine per live tween: one update of 10,000 running tweens of mixed kinds
// (floats, positions, colours, rotations), every one through get / set functions and with an
// `alive` check: the engine's slowest kind of channel. The "per_tween" counter is the time of one tween's share of an update.
//
// tweenStepVsTweeny (when Debian's libtweeny-dev is installed): the same work for both engines
// in turn, 10,000 floats eased out-quad from 0 to 1 over 0.5 s, back and forth forever, each
// value stored in its owner (ours in place through the channel's value address, as the game's
// transform tweens are, tweeny's as step() returns it);
// ours_ns and anchor_ns are the medians of one tween-step, ratio the median of pairwise ratios.

#include "platform/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchSupport.h"

#ifdef MORSELA_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

struct Animated {
    bool alive = true;
    float alpha = 0.0f;
    glm::vec3 position{0.0f};
    glm::vec4 color{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

template <class Value>
engine::TweenChannel<Value> channelOf(Animated& thing, Value Animated::*member, std::uint64_t key) {
    engine::TweenChannel<Value> channel;
    channel.target = key;
    channel.get = [&thing, member] { return thing.*member; };
    channel.set = [&thing, member](const Value& v) { thing.*member = v; };
    channel.alive = [&thing] { return thing.alive; };
    return channel;
}

// Starts tween i of a mixed set; forever yoyo loops keep them all live for the whole run.
void startMixed(engine::TweenEngine& tweens, Animated& thing, int i) {
    auto key = static_cast<std::uint64_t>(i);
    float duration = 0.5f + 0.001f * static_cast<float>(i % 500);
    switch (i % 4) {
        case 0: tweens.to(channelOf(thing, &Animated::alpha, key), 1.0f, duration).loops(-1, engine::LoopType::Yoyo); break;
        case 1:
            tweens.to(channelOf(thing, &Animated::position, key), glm::vec3(1.0f, 2.0f, 3.0f), duration)
                .ease(engine::Ease::InOutSine)
                .loops(-1, engine::LoopType::Yoyo);
            break;
        case 2:
            tweens.to(channelOf(thing, &Animated::color, key), glm::vec4(1.0f), duration)
                .ease(engine::Ease::OutBounce)
                .loops(-1, engine::LoopType::Restart);
            break;
        default:
            tweens.rotate(channelOf(thing, &Animated::rotation, key), glm::vec3(0.0f, 90.0f, 30.0f), duration)
                .ease(engine::Ease::OutBack)
                .loops(-1, engine::LoopType::Yoyo);
            break;
    }
}

void setPerTweenCounters(benchmark::State& state, int tweensPerIteration) {
    auto items = static_cast<std::int64_t>(state.iterations()) * tweensPerIteration;
    state.SetItemsProcessed(items);
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void tweenUpdate10k(benchmark::State& state) {
    std::vector<Animated> things(kTweens);
    engine::TweenEngine tweens;
    for (int i = 0; i < kTweens; ++i) startMixed(tweens, things[static_cast<std::size_t>(i)], i);
    tweens.update(kFrame);  // start them all: the first update reads every start value
    for (auto _ : state) {
        tweens.update(kFrame);
        benchmark::ClobberMemory();
    }
    if (tweens.count() != kTweens) state.SkipWithError("tweens ended during the run");
    setPerTweenCounters(state, kTweens);
}
BENCHMARK(tweenUpdate10k)->Unit(benchmark::kMicrosecond);

// Churn: 10,000 short tweens started, run to the end in one long frame and retired.
void tweenStartFinish10k(benchmark::State& state) {
    std::vector<Animated> things(kTweens);
    engine::TweenEngine tweens;
    int completions = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            auto& thing = things[static_cast<std::size_t>(i)];
            tweens.to(channelOf(thing, &Animated::position, static_cast<std::uint64_t>(i)), glm::vec3(1.0f), 0.25f)
                .onComplete([&completions] { ++completions; });
        }
        tweens.update(1.0f);
    }
    benchmark::DoNotOptimize(completions);
    if (tweens.count() != 0) state.SkipWithError("tweens outlived their duration");
    setPerTweenCounters(state, kTweens);
}
BENCHMARK(tweenStartFinish10k)->Unit(benchmark::kMicrosecond);

#ifdef MORSELA_HAVE_TWEENY
void tweenStepVsTweeny(benchmark::State& state) {
    constexpr float kDuration = 0.5f;
    std::vector<float> ours(kTweens, 0.0f), theirs(kTweens, 0.0f);
    engine::TweenEngine engine;
    for (int i = 0; i < kTweens; ++i) {
        float& value = ours[static_cast<std::size_t>(i)];
        engine::FloatChannel channel;
        channel.target = static_cast<std::uint64_t>(i);
        channel.value = &value;
        engine.to(std::move(channel), 1.0f, kDuration).ease(engine::Ease::OutQuad).loops(-1, engine::LoopType::Yoyo);
    }
    engine.update(kFrame);  // every start value read
    std::vector<tweeny::tween<float>> tweeny(static_cast<std::size_t>(kTweens));
    for (auto& t : tweeny) t = tweeny::from(0.0f).to(1.0f).during(500).via(tweeny::easing::quadraticOut);
    // tweeny hands the value back from step(), which its owner stores: its lightest use, so the
    // harder yardstick. Back and forth as a yoyo loop does: turned round at either end.
    auto stepTweeny = [&] {
        for (std::size_t i = 0; i < tweeny.size(); ++i) {
            tweeny::tween<float>& t = tweeny[i];
            theirs[i] = t.step(kFrame / kDuration, true);
            if (t.progress() >= 1.0f) t.backward();
            else if (t.progress() <= 0.0f) t.forward();
        }
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> oursNs, theirsNs, ratio;
    for (auto _ : state) {
        const auto a = Clock::now();
        engine.update(kFrame);
        const auto b = Clock::now();
        stepTweeny();
        const auto c = Clock::now();
        benchmark::ClobberMemory();
        const double o = std::chrono::duration<double, std::nano>(b - a).count() / kTweens;
        const double t = std::chrono::duration<double, std::nano>(c - b).count() / kTweens;
        oursNs.push_back(o);
        theirsNs.push_back(t);
        ratio.push_back(o / t);
    }
    if (engine.count() != kTweens) state.SkipWithError("tweens ended during the run");
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(theirs.data());
    state.counters["ours_ns"] = bench::median(oursNs);
    state.counters["anchor_ns"] = bench::median(theirsNs);
    state.counters["ratio"] = bench::median(ratio);
}
BENCHMARK(tweenStepVsTweeny)->Unit(benchmark::kMillisecond)->Iterations(400);
#endif

}  // namespace
