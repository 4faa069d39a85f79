// Every input that ever crashed a fuzz target, run through it again in the ordinary build.
// A new crash input found by scripts/fuzz.sh goes into regressions/TARGET/ with its fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = MORSELA_SOURCE_DIR "/tests/fuzz/regressions";

void runAll(const std::string& target, int (*run)(const uint8_t*, size_t)) {
    const fs::path folder = kRegressions / target;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            inputs.push_back(entry.path());  // not .gitkeep
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s: %s (%zu bytes)\n", target.c_str(), input.filename().c_str(), bytes.size());
        EXPECT_EQ(run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << input;
    }
}

}  // namespace

TEST(FuzzRegressions, EverySceneThatEverCrashedTheLoaderIsRefusedOrLoaded) {
    runAll("scene_loader", morsela::fuzz::sceneLoader);
}

TEST(FuzzRegressions, EveryInputScriptThatEverCrashedTheParserOrPlayerIsSurvived) {
    runAll("input_script", morsela::fuzz::inputScript);
}
