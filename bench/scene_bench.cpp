// Cost of loading scene 0 (content/scenes/0.json, with its prefabs and materials) into a
// fresh World through the SceneLoader, against the bare nlohmann::json parse of the same
// file's text. The load should stay within 3x of the parse.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameBehaviours.h"
#include "platform/lang/Lang.h"
#include "platform/scene/Scene.h"

namespace {

const std::string kContent = MORSELA_SOURCE_DIR "/content";

std::string sceneText() {
    std::ifstream in(kContent + "/scenes/0.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void sceneLoad(benchmark::State& state) {
    morsela::registerGameBehaviours();     // the game's own registry, as the scene is loaded in play
    engine::SceneLoader loader(kContent);  // one loader, as the game keeps: prefabs stay cached
    engine::Strings strings;               // the labels' texts, as the game's loader has them
    for (const std::string& fault : strings.load(kContent)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    strings.setLanguage("en");
    loader.setStrings(&strings);
    size_t entities = 0;
    for (auto _ : state) {
        engine::World world;
        engine::SceneLoadReport report = loader.load(world, "0");
        if (!report.ok) {
            state.SkipWithError(report.errors.empty() ? "scene 0 did not load" : report.errors[0].c_str());
            break;
        }
        entities = world.entityCount();
        benchmark::DoNotOptimize(entities);
    }
    state.counters["entities"] = double(entities);
}

void sceneParse(benchmark::State& state) {
    const std::string text = sceneText();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The fastest of the repetitions is the one least disturbed by the rest of the machine:
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true gives it as _min.
double fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(sceneLoad)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(sceneParse)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
