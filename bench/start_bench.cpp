// Start-up against the bare anchor (bench/bare/BareStart.cpp), both run as whole programs in
// turn, ours then the anchor, so a drift of the machine's speed hits both alike:
//
//   firstPresentWindow     `morsela --quit-after 0` (the first frame swapped into a 540x960
//                          window, then closing) against the bare window program. Needs a
//                          display (scripts/bench.sh starts a virtual one); skipped without.
//   firstPresentOffscreen  `morsela --offscreen --screenshot F@0` against the bare offscreen run
//                          that also reads back and writes its frame.
//
// Counters: the medians of each side (ours_ms, anchor_ms, ours_mib, anchor_mib) and the medians
// of the pairwise ratios (ratio, rss_ratio).
//
// A program started from here is charged the bench's own peak memory as its floor (Linux
// records the peak of the memory an exec replaces), so these run first, in a bench process of
// their own that has not grown yet: scripts/bench.sh does that.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

#if defined(MORSELA_APP) && defined(MORSELA_BARE)
namespace {

constexpr int kPairs = 9;

struct Pairing {
    std::vector<double> ours, anchor, ratio, oursMiB, anchorMiB, rssRatio;
};

// Above this the bench's own peak would hide the programs' peaks.
constexpr double kCleanBenchMiB = 64.0;

template <class Ours, class Anchor>
void runPairs(benchmark::State& state, Ours ours, Anchor anchor) {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    if (double(self.ru_maxrss) / 1024.0 > kCleanBenchMiB) {
        state.SkipWithError("the bench process has grown; run the start benches in a process of their own");
        return;
    }
    Pairing p;
    for (auto _ : state) {
        ours();  // a warm-up of each, so both start from warm file caches
        anchor();
        for (int i = 0; i < kPairs; ++i) {
            const bench::ProcessRun a = ours(), b = anchor();
            if (!a.ok || !b.ok) {
                state.SkipWithError(!a.ok ? "the game's run failed" : "the anchor's run failed");
                return;
            }
            p.ours.push_back(a.seconds * 1e3);
            p.anchor.push_back(b.seconds * 1e3);
            p.ratio.push_back(a.seconds / b.seconds);
            p.oursMiB.push_back(a.peakMiB);
            p.anchorMiB.push_back(b.peakMiB);
            p.rssRatio.push_back(a.peakMiB / b.peakMiB);
        }
    }
    state.counters["ours_ms"] = bench::median(p.ours);
    state.counters["anchor_ms"] = bench::median(p.anchor);
    state.counters["ratio"] = bench::median(p.ratio);
    state.counters["ours_mib"] = bench::median(p.oursMiB);
    state.counters["anchor_mib"] = bench::median(p.anchorMiB);
    state.counters["rss_ratio"] = bench::median(p.rssRatio);
}

void firstPresentWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run it through scripts/bench.sh)");
        return;
    }
    runPairs(
        state,
        [] {
            return bench::runProcess({MORSELA_APP, "--data-dir", bench::newFolder("window"), "--quit-after", "0"});
        },
        [] { return bench::runProcess({MORSELA_BARE}); });
}
BENCHMARK(firstPresentWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void firstPresentOffscreen(benchmark::State& state) {
    runPairs(
        state,
        [] {
            const std::string data = bench::newFolder("offscreen");
            return bench::runProcess({MORSELA_APP, "--offscreen", "--data-dir", data, "--screenshot", data + "/first.png@0"});
        },
        [] {
            return bench::runProcess({MORSELA_BARE, "--offscreen", bench::newFolder("bare") + "/first.png"});
        });
}
BENCHMARK(firstPresentOffscreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
#endif
