/*
 * Checks where the game keeps its data and cache, and that the data folder is really made on disk.
 * The path rules are tested first as plain functions of two variables' values, which touches
 * neither the environment nor the disk. The tests of openDataFolder do change the environment and
 * create folders, so their fixture gives them a temporary root and puts the variables back
 * afterwards.
 */
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(UsualDataFolder, DataAndCacheFollowXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
        const char* cache;  // the same variables read as XDG_CACHE_HOME and HOME
    };
    // An XDG value counts only if it is an absolute path; null, empty and relative ones all fall
    // through to HOME, which must be absolute too. With neither usable the result is empty. A
    // slash at the end is not doubled: "/data/" gives "/data/morsela".
    const Case cases[] = {
        {"/data", "/home/ada", "/data/morsela", "/data/morsela"},
        {"/data/", "/home/ada", "/data/morsela", "/data/morsela"},
        {nullptr, "/home/ada", "/home/ada/.local/share/morsela", "/home/ada/.cache/morsela"},
        {"", "/home/ada", "/home/ada/.local/share/morsela", "/home/ada/.cache/morsela"},
        {"relative/data", "/home/ada", "/home/ada/.local/share/morsela", "/home/ada/.cache/morsela"},
        {nullptr, "/home/ada/", "/home/ada/.local/share/morsela", "/home/ada/.cache/morsela"},
        {nullptr, nullptr, "", ""},
        {"", "", "", ""},
        {nullptr, "relative-home", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::usualDataFolder(c.xdg, c.home), c.folder)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    // The same inputs serve the cache, because the two functions differ in the part added to HOME:
    // .cache here, .local/share for data.
    for (const Case& c : cases)
        EXPECT_EQ(engine::usualCacheFolder(c.xdg, c.home), c.cache)
            << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
}

// Environment variables belong to the whole process, so a value set by one test would reach the
// ones that run after it unless it is restored.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/morsela-os-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The optional keeps "unset" apart from "set to an empty text", so that TearDown can
            // restore either one exactly.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in the test body, so the variables come back
        // in that case too.
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        fs::remove_all(root);
    }
    std::string root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DataFolderTest, CreatesTheUsualFolderWithItsParents) {
    // Neither xdg nor share exists yet under the root, so the call has to create the parents as
    // well. An empty argument asks for the usual folder.
    setenv("XDG_DATA_HOME", (root + "/xdg/share").c_str(), 1);
    engine::DataFolder data = engine::openDataFolder("");
    ASSERT_TRUE(data.ok()) << data.error;
    EXPECT_EQ(data.path, root + "/xdg/share/morsela");
    EXPECT_TRUE(fs::is_directory(data.path));

    // XDG_DATA_HOME has to go first, since it would win over HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (root + "/home").c_str(), 1);
    data = engine::openDataFolder("");
    ASSERT_TRUE(data.ok()) << data.error;
    EXPECT_EQ(data.path, root + "/home/.local/share/morsela");
    EXPECT_TRUE(fs::is_directory(data.path));
}

TEST_F(DataFolderTest, ExplicitFolderWinsAndIsMadeAbsolute) {
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    // A relative folder is resolved against the current one, so the test moves into its root for
    // the call. It moves back before any ASSERT can leave the test, as TearDown deletes that root.
    fs::path previous = fs::current_path();
    fs::current_path(root);
    engine::DataFolder data = engine::openDataFolder("saves/run1/");
    fs::current_path(previous);
    ASSERT_TRUE(data.ok()) << data.error;
    EXPECT_EQ(data.path, root + "/saves/run1");
    EXPECT_TRUE(fs::is_directory(data.path));
    // A folder given by the caller keeps the usual one from being created at all.
    EXPECT_FALSE(fs::exists(root + "/xdg"));

    // An existing folder is fine, and left as it is.
    std::ofstream(data.path + "/keep") << "x";
    data = engine::openDataFolder(root + "/saves/run1");
    ASSERT_TRUE(data.ok()) << data.error;
    EXPECT_TRUE(fs::exists(data.path + "/keep"));
}

TEST_F(DataFolderTest, UnusableFolderGivesAMessageNamingIt) {
    // A plain file blocks both paths: the first is the file itself, the second would need it as a
    // parent. This fails for root too, which a permission check would not.
    std::ofstream(root + "/file") << "not a folder";
    const std::pair<std::string, const char*> cases[] = {
        {root + "/file", "exists but is not a folder"},
        {root + "/file/below", "cannot create"},
    };
    for (const auto& [folder, reason] : cases) {
        engine::DataFolder data = engine::openDataFolder(folder);
        EXPECT_FALSE(data.ok()) << folder;
        EXPECT_NE(data.error.find(folder), std::string::npos) << data.error;
        EXPECT_NE(data.error.find(reason), std::string::npos) << data.error;
    }
}

}  // namespace
