// --content names the folder the game plays from. One that is not there is a bad option value
// (status 2, one line naming it); one that lacks the first scene cannot start (status 1, one
// line naming the file). Neither claims that a scene "keeps running": nothing runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"

namespace {

using namespace morsela::testing;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

TEST(ContentFolder, AMissingFolderIsRefusedWithStatusTwoAndOneLineNamingIt) {
    const std::string nowhere = tempDir("content") + "/nowhere";
    GameProcess run = runGame(std::vector<std::string>{"--content", nowhere}, 2);
    const std::vector<std::string> said = lines(run.output);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "morsela: --content \"" + nowhere + "\" is no folder, so the game has nothing to play");
    EXPECT_EQ(run.output.find("keeps running"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("morsela:", 1), std::string::npos) << "one line of fault, then the usage:\n" << run.output;
    std::filesystem::remove_all(std::filesystem::path(nowhere).parent_path());
}

TEST(ContentFolder, AFolderWithoutTheFirstSceneCannotStartAndSaysWhichFileIsMissing) {
    namespace fs = std::filesystem;
    const fs::path content = tempDir("content");
    // Everything of the real content but its scenes.
    for (const auto& item : fs::directory_iterator(MORSELA_SOURCE_DIR "/content"))
        if (item.path().filename() != "scenes") fs::create_symlink(item.path(), content / item.path().filename());
    GameProcess run = runGame(std::vector<std::string>{"--content", content.string()}, 1);
    EXPECT_NE(run.output.find("morsela: " + (content / "scenes" / "0.json").string() +
                              ": no such scene file, and the game cannot start without it\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("keeps running"), std::string::npos) << run.output;
    fs::remove_all(content);
}
