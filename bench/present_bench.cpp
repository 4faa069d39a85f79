// Presenter: what a frame of the running game costs, and how long the game takes to show one.
//
//   presentFrame200Objects  one 540x960 offscreen frame of a scene with 200 lit objects (a third
//                           of them deformed, a fifth transparent), the fixture's canvas and a
//                           confetti burst: Runtime::frame, Presenter::update and draw, glFinish.
//                           No readback: that is the screenshot's cost, not the frame's.
//   startToFirstFrame       in process: runtime start (save data, sound bank, scene 0 of the
//                           present fixture) + screen open + presenter create + the first frame.
//
// The whole program's start, against a bare anchor, is start_bench.cpp's.
#include "platform/present/Present.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/core/World.h"
#include "platform/runtime/Runtime.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixture = MORSELA_SOURCE_DIR "/tests/fixtures/present";

using bench::newFolder;

// A content folder whose scene "0" is the present fixture's canvas over 200 objects on a floor:
// 14 x 15 rows of the seven shapes, every third one deformed, every fifth see-through.
std::string crowdContent() {
    const std::string root = newFolder("crowd");
    fs::create_directories(root + "/scenes");
    fs::copy_file(kFixture + "/sounds.json", root + "/sounds.json");
    fs::copy_file(kFixture + "/materials.json", root + "/materials.json");

    const char* shapes[] = {"cube", "rounded_box", "sphere", "cylinder", "cone", "capsule", "torus"};
    const char* deformations[] = {"squash", "bend", "split"};
    std::ostringstream s;
    s << R"({"look": {"backgroundTop": "#8FD3FF", "backgroundBottom": "#E9F6FF", "lightDirection": [-0.5, -0.8, 0.45]},
  "materials": {"Solid": {"color": "#5AA9F0", "smoothness": 0.4}, "Glass": {"color": "#F0504A99", "smoothness": 0.7}},
  "entities": [
  {"name": "Camera", "position": [0, 9, -16], "rotation": [28, 0, 0], "components": {"Camera": {"fieldOfView": 45}}},
  {"name": "Floor", "position": [0, -0.1, 0], "scale": [16, 0.2, 16],
   "components": {"MeshRenderer": {"shape": "cube", "materials": ["Table"], "castShadow": false}}})";
    for (int i = 0; i < 199; ++i) {
        const float x = float(i % 14) - 6.5f, z = float(i / 14) - 7.0f;
        s << ",\n  {\"name\": \"Thing" << i << "\", \"position\": [" << x * 0.9f << ", 0.4, " << z * 0.9f
          << "], \"rotation\": [0, " << 17 * i << ", 0], \"scale\": [0.7, 0.8, 0.7], \"components\": {"
          << "\"MeshRenderer\": {\"shape\": \"" << shapes[i % 7] << "\", \"materials\": [\""
          << (i % 5 == 0 ? "Glass" : "Solid") << "\"]}";
        if (i % 3 == 0)
            s << ", \"DeformableMesh\": {\"deformation\": \"" << deformations[(i / 3) % 3]
              << "\", \"blendWeight\": " << i % 100 << "}";
        s << "}}";
    }
    // The fixture's canvas: title, panel with its burst, button.
    std::ifstream fixtureScene(kFixture + "/scenes/0.json");
    std::stringstream fixtureText;
    fixtureText << fixtureScene.rdbuf();
    const std::string text = fixtureText.str();
    const std::size_t canvas = text.find("{\"name\": \"Canvas\"");
    const std::size_t end = text.rfind(']');  // the entity list's end
    s << ",\n  " << text.substr(canvas, end - canvas) << "]}\n";
    std::ofstream(root + "/scenes/0.json") << s.str();
    return root;
}

engine::RuntimeOptions optionsFor(const std::string& content) {
    engine::RuntimeOptions options;
    options.contentRoot = content;
    options.dataDir = newFolder("data");
    return options;
}

void presentFrame200Objects(benchmark::State& state) {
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
    engine::Runtime runtime(optionsFor(crowdContent()));
    if (!runtime.start()) {
        state.SkipWithError("the crowd scene does not start");
        return;
    }
    auto frame = [&] {
        runtime.frame(1.0f / 60.0f);
        presenter.update(runtime);
        screen.beginFrame();
        presenter.draw(runtime, screen.drawableSize());
        glFinish();
        screen.present();
    };
    runtime.world().findByName("Burst")->get<engine::ParticleEffect>()->play();
    frame();  // meshes are built and uploaded once, outside the timing
    for (auto _ : state) {
        frame();
        // A fresh burst whenever the last one has gone, so every frame has confetti to draw.
        if (presenter.stats().particleSystems == 0)
            runtime.world().findByName("Burst")->get<engine::ParticleEffect>()->play();
    }
    const engine::PresentStats stats = presenter.stats();
    state.counters["meshes"] = double(stats.meshDraws);
    state.counters["ui"] = double(stats.uiItems);
    state.counters["sprites"] = double(stats.particleSprites);
}
BENCHMARK(presentFrame200Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

void startToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        engine::Runtime runtime(optionsFor(kFixture));
        if (!runtime.start()) {
            state.SkipWithError("the present fixture does not start");
            return;
        }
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
        runtime.frame(1.0f / 60.0f);
        presenter.update(runtime);
        screen.beginFrame();
        presenter.draw(runtime, screen.drawableSize());
        glFinish();
        screen.present();
        state.PauseTiming();  // closing down is not part of starting
        presenter.destroy();
        screen.close();
        runtime.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(startToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
