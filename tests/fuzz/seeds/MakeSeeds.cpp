// Writes the scene loader's seed corpus from content/: every scene whole, every top-level
// entity of a scene as a scene of its own (with the scene's look and materials), and a use of
// every prefab. Small seeds keep the fuzzer fast; together they reach every kind of data the
// game's scenes hold.
//
//   fuzz_make_seeds CONTENT_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool readJson(const fs::path& path, json& out) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out = json::parse(text, nullptr, false);
    return !out.is_discarded() && out.is_object();
}

void write(const fs::path& path, const json& j) { std::ofstream(path) << j.dump(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path content = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out);
    int count = 0;
    for (const auto& file : fs::directory_iterator(content / "scenes")) {
        json scene;
        if (file.path().extension() != ".json" || !readJson(file.path(), scene)) continue;
        const std::string stem = file.path().stem().string();
        write(out / ("scene-" + stem), scene);
        ++count;
        if (!scene.contains("entities") || !scene["entities"].is_array()) continue;
        json part = scene;
        for (size_t i = 0; i < scene["entities"].size(); ++i) {
            part["entities"] = json::array({scene["entities"][i]});
            write(out / ("scene-" + stem + "-entity-" + std::to_string(i)), part);
            ++count;
        }
    }
    for (const auto& file : fs::directory_iterator(content / "prefabs")) {
        if (file.path().extension() != ".json") continue;
        const std::string name = file.path().stem().string();
        write(out / ("prefab-" + name), json{{"entities", json::array({json{{"name", "P"}, {"prefab", name}}})}});
        ++count;
    }
    std::printf("%d seeds in %s\n", count, out.c_str());
    return 0;
}
