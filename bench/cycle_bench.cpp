// The game's whole cycle of levels, played by its autoplay input on the virtual clock:
//
//   headlessCycle  `morsela --headless --autoplay --quit-after-cycles 1` as a whole program;
//                  speed = game seconds played per wall second (the trace's last time over the
//                  run's wall time), the median of five runs.
//   logicFrames    the same cycle in this process, each Runtime::frame timed and filed under
//                  the scene it began in: p99_ms_<scene>, and logic_p99_ms, the worst scene's;
//                  total_ms_<scene>, that scene's frames summed (where a cycle's time goes).
//                  MORSELA_LOGIC_LOG=FILE writes each frame (scene, frame in the scene, ms) to
//                  FILE, as logicLevel does too, to set a scene's frames in the cycle beside
//                  the same frames alone.
//   drawFrames     the same cycle offscreen at 540x960: every third frame is drawn
//                  (Presenter::update and draw, glFinish) and timed, filed by scene:
//                  p99_ms_<scene> and median_ms_<scene>. MORSELA_DRAW_LOG=FILE also writes
//                  each timed frame to FILE, to find which frames of a scene are the slow ones.
//   logicLevel/N   level N alone (started as --level N starts it) until it hands off, five
//                  times over, every Runtime::frame timed: p99_ms and median_ms. For working
//                  on one scene's logic; the goal script leaves it out.
//   drawLevel/N    level N alone (started as --level N starts it), its first 300 frames all
//                  drawn: p99_ms and median_ms. For working on one scene's drawing; the
//                  goal script leaves it out.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameBehaviours.h"
#include "bench/BenchSupport.h"
#include "game/LevelCycle.h"
#include "platform/present/Present.h"
#include "platform/runtime/Runtime.h"

namespace {

constexpr std::uint64_t kSeed = 5;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;
using ByScene = std::map<std::string, std::vector<double>>;

engine::RuntimeOptions cycleOptions(const char* tag) {
    engine::RuntimeOptions options;
    options.contentRoot = MORSELA_SOURCE_DIR "/content";
    options.dataDir = bench::newFolder(tag);
    options.seed = kSeed;
    options.autoplay = true;
    options.quitAfterCycles = 1;
    return options;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

#ifdef MORSELA_APP
// The time of the last line of a trace file: the game seconds the run played.
double lastTraceTime(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    nlohmann::json j = nlohmann::json::parse(last, nullptr, false);
    return j.is_object() && j.contains("t") ? j["t"].get<double>() : 0.0;
}

void headlessCycle(benchmark::State& state) {
    std::vector<double> wall, speed;
    double gameSeconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) {  // the first is a warm-up
            const std::string data = bench::newFolder("cycle");
            const bench::ProcessRun run =
                bench::runProcess({MORSELA_APP, "--headless", "--autoplay", "--seed", std::to_string(kSeed),
                                   "--quit-after-cycles", "1", "--data-dir", data, "--trace", data + "/trace"});
            gameSeconds = lastTraceTime(data + "/trace");
            if (!run.ok || gameSeconds <= 0.0) {
                state.SkipWithError("the headless cycle failed");
                return;
            }
            if (i == 0) continue;
            wall.push_back(run.seconds);
            speed.push_back(gameSeconds / run.seconds);
        }
    }
    state.counters["game_s"] = gameSeconds;
    state.counters["wall_s"] = bench::median(wall);
    state.counters["speed"] = bench::median(speed);
}
BENCHMARK(headlessCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

// Sets p99_ms_<scene> (and median_ms_<scene>) for every scene, and returns the worst p99.
double reportByScene(benchmark::State& state, const ByScene& frames, bool medians) {
    double worst = 0.0;
    for (const auto& [scene, times] : frames) {
        const double p99 = bench::quantile(times, 0.99);
        state.counters["p99_ms_" + scene] = p99;
        if (medians) state.counters["median_ms_" + scene] = bench::median(times);
        if (p99 > worst) {
            worst = p99;
            state.SetLabel("worst scene " + scene);
        }
    }
    return worst;
}

// The per-frame log MORSELA_LOGIC_LOG names, if any: a line a frame, scene, frame in the scene, ms.
class FrameLog {
public:
    FrameLog() {
        if (const char* path = std::getenv("MORSELA_LOGIC_LOG")) out_.open(path);
    }
    void add(const std::string& scene, double took) {
        if (!out_) return;
        if (scene != scene_) scene_ = scene, inScene_ = 0;
        out_ << scene << ' ' << inScene_++ << ' ' << took << '\n';
    }

private:
    std::ofstream out_;
    std::string scene_;
    int inScene_ = 0;
};

void logicFrames(benchmark::State& state) {
    morsela::registerGameBehaviours();
    ByScene frames;
    FrameLog log;
    for (auto _ : state) {
        engine::Runtime runtime(cycleOptions("logic"));
        runtime.setCycleRule(morsela::cycleRule());
        if (!runtime.start()) {
            state.SkipWithError("the game does not start");
            return;
        }
        while (!runtime.quitRequested()) {
            const std::string scene = runtime.world().currentScene();
            const auto begin = Clock::now();
            runtime.frame(kFrame);
            frames[scene].push_back(ms(Clock::now() - begin));
            log.add(scene, frames[scene].back());
        }
        runtime.finish();
    }
    state.counters["logic_p99_ms"] = reportByScene(state, frames, false);
    // Where a cycle's logic time goes: each scene's frames summed, its load included.
    for (const auto& [scene, times] : frames) {
        double total = 0.0;
        for (double t : times) total += t;
        state.counters["total_ms_" + scene] = total;
    }
}
BENCHMARK(logicFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void logicLevel(benchmark::State& state) {
    morsela::registerGameBehaviours();
    const std::string level = std::to_string(state.range(0));
    std::vector<double> times;
    FrameLog log;
    int run = 0;
    for (auto _ : state) {
        ++run;
        engine::RuntimeOptions options = cycleOptions("logic-level");
        options.thenScene = level;
        engine::Runtime runtime(options);
        runtime.setCycleRule(morsela::cycleRule());
        if (!runtime.start()) {
            state.SkipWithError("the level does not start");
            return;
        }
        while (!runtime.quitRequested() && runtime.world().currentScene() == level) {
            const auto begin = Clock::now();
            runtime.frame(kFrame);
            times.push_back(ms(Clock::now() - begin));
            log.add(level + "#" + std::to_string(run), times.back());  // a run a scene name
        }
        runtime.finish();
    }
    state.counters["p99_ms"] = bench::quantile(times, 0.99);
    state.counters["median_ms"] = bench::median(times);
}
BENCHMARK(logicLevel)->DenseRange(1, 15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void drawFrames(benchmark::State& state) {
    morsela::registerGameBehaviours();
    engine::Screen screen;
    if (!screen.open({.offscreen = true, .width = 540, .height = 960})) {
        state.SkipWithError(screen.error().c_str());
        return;
    }
    engine::Presenter presenter;
    if (!presenter.create()) {
        state.SkipWithError(presenter.error().c_str());
        return;
    }
    ByScene frames;
    // A line a timed frame: scene, frame number in the scene, ms, mesh draws, particle sprites, UI items.
    const char* logPath = std::getenv("MORSELA_DRAW_LOG");
    std::ofstream log;
    if (logPath) log.open(logPath);
    for (auto _ : state) {
        engine::Runtime runtime(cycleOptions("draw"));
        runtime.setCycleRule(morsela::cycleRule());
        if (!runtime.start()) {
            state.SkipWithError("the game does not start");
            return;
        }
        std::string lastScene;
        int inScene = 0;
        for (int n = 0; !runtime.quitRequested(); ++n) {
            runtime.frame(kFrame);
            const std::string scene = runtime.world().currentScene();
            if (scene != lastScene) inScene = 0, lastScene = scene;
            else ++inScene;
            const bool timed = n % 3 == 0;
            const auto begin = Clock::now();
            presenter.update(runtime);
            if (!timed) continue;
            screen.beginFrame();
            presenter.draw(runtime, screen.drawableSize());
            glFinish();
            const double took = ms(Clock::now() - begin);
            frames[scene].push_back(took);
            if (log)
                log << scene << ' ' << inScene << ' ' << took << ' ' << presenter.stats().meshDraws << ' '
                    << presenter.stats().particleSprites << ' ' << presenter.stats().uiItems << '\n';
            screen.present();
        }
        runtime.finish();
    }
    state.counters["draw_p99_ms"] = reportByScene(state, frames, true);
}
BENCHMARK(drawFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void drawLevel(benchmark::State& state) {
    morsela::registerGameBehaviours();
    engine::Screen screen;
    engine::Presenter presenter;
    if (!screen.open({.offscreen = true, .width = 540, .height = 960}) || !presenter.create()) {
        state.SkipWithError("no offscreen drawing here");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        engine::RuntimeOptions options = cycleOptions("level");
        options.thenScene = std::to_string(state.range(0));
        engine::Runtime runtime(options);
        runtime.setCycleRule(morsela::cycleRule());
        if (!runtime.start()) {
            state.SkipWithError("the level does not start");
            return;
        }
        for (int n = 0; n < 300 && !runtime.quitRequested(); ++n) {
            runtime.frame(kFrame);
            const auto begin = Clock::now();
            presenter.update(runtime);
            screen.beginFrame();
            presenter.draw(runtime, screen.drawableSize());
            glFinish();
            if (n > 0) times.push_back(ms(Clock::now() - begin));  // the first builds the meshes
            screen.present();
        }
        runtime.finish();
    }
    state.counters["p99_ms"] = bench::quantile(times, 0.99);
    state.counters["median_ms"] = bench::median(times);
}
BENCHMARK(drawLevel)->DenseRange(1, 15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
