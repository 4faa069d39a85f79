// Reads the bench's JSON results (--benchmark_out, one file or more) and prints one line per goal, the form
// outside checks read:
//
//   GOAL <name> ours=<value><unit> anchor=<value><unit> ratio=<r> goal=<=x> ok|short
//
// A goal whose bench was skipped or missing prints n/a for what it lacks, and short.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The results by benchmark name without its "/iterations:1/real_time" decorations.
void readResults(const char* path, std::map<std::string, Json>& results) {
    std::ifstream in(path);
    Json doc = Json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("benchmarks")) {
        std::fprintf(stderr, "morsela_goals: %s: no benchmark results\n", path);
        return;
    }
    for (const Json& b : doc["benchmarks"]) {
        std::string name = b.value("run_name", b.value("name", ""));
        name = name.substr(0, name.find('/'));
        if (!b.value("error_occurred", false)) results[name] = b;
    }
}

struct Figure {
    bool known = false;
    double value = 0.0;
};

Figure counter(const std::map<std::string, Json>& results, const std::string& bench, const std::string& name) {
    auto it = results.find(bench);
    if (it == results.end() || !it->second.contains(name) || !it->second[name].is_number()) return {};
    return {true, it->second[name].get<double>()};
}

std::string shown(Figure f, const char* unit, int decimals) {
    if (!f.known) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, f.value, unit);
    return text;
}

void goal(const std::string& name, Figure ours, Figure anchor, Figure ratio, double limit, const char* unit, int decimals) {
    if (!ratio.known && ours.known && anchor.known && anchor.value > 0.0) ratio = {true, ours.value / anchor.value};
    const bool ok = ratio.known && ratio.value <= limit;
    std::printf("GOAL %s ours=%s anchor=%s ratio=%s goal=\u2264%g %s\n", name.c_str(), shown(ours, unit, decimals).c_str(),
                shown(anchor, unit, decimals).c_str(), shown(ratio, "", 3).c_str(), limit, ok ? "ok" : "short");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: morsela_goals BENCH_RESULTS.json...\n");
        return 2;
    }
    std::map<std::string, Json> results;
    for (int i = 1; i < argc; ++i) readResults(argv[i], results);
    auto c = [&](const char* bench, const char* name) { return counter(results, bench, name); };

    goal("first-present-window", c("firstPresentWindow", "ours_ms"), c("firstPresentWindow", "anchor_ms"),
         c("firstPresentWindow", "ratio"), 1.3, "ms", 1);
    goal("first-present-offscreen", c("firstPresentOffscreen", "ours_ms"), c("firstPresentOffscreen", "anchor_ms"),
         c("firstPresentOffscreen", "ratio"), 2.0, "ms", 1);
    // Peak memory of the window run; of the offscreen run where there is no display.
    const char* rssFrom = results.count("firstPresentWindow") ? "firstPresentWindow" : "firstPresentOffscreen";
    goal("peak-rss", c(rssFrom, "ours_mib"), c(rssFrom, "anchor_mib"), c(rssFrom, "rss_ratio"), 1.3, "MiB", 1);

    const Figure budget{true, 16.0};
    for (int scene = 0; scene <= 15; ++scene) {
        const std::string key = "p99_ms_" + std::to_string(scene);
        goal("draw-p99-" + std::to_string(scene), c("drawFrames", key.c_str()), budget, {}, 1.0, "ms", 2);
    }

    // At a thousand times real time the cycle's game seconds would take a thousandth as long.
    Figure game = c("headlessCycle", "game_s");
    Figure fast = game.known ? Figure{true, game.value / 1000.0} : Figure{};
    goal("headless-speed", c("headlessCycle", "wall_s"), fast, {}, 1.0, "s", 3);
    goal("logic-p99", c("logicFrames", "logic_p99_ms"), {true, 0.15}, {}, 1.0, "ms", 3);
    goal("tween-step", c("tweenStepVsTweeny", "ours_ns"), c("tweenStepVsTweeny", "anchor_ns"),
         c("tweenStepVsTweeny", "ratio"), 1.1, "ns", 2);
    return 0;
}
