// The program draws and sounds through morsela-display.so beside it and opens it only for a run
// that needs it. A copy of the program in a folder of its own, with no module there or a broken
// one, still plays headless to the very same trace, and a window or offscreen run there says
// in one line which file failed to load and why, then goes on as a run whose window failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace morsela::testing;

struct ModuleCase {
    const char* name;
    const char* text;      // written where the module belongs; or
    const char* copyFrom;  // a module built to misfit copied there; neither: nothing there
    const char* why;       // the reason the line gives
};

const std::vector<ModuleCase> kCases = {
    {"missing", nullptr, nullptr, "cannot be loaded: cannot open shared object file: No such file or directory"},
    {"broken", "not a shared object\n", nullptr, "cannot be loaded: file too short"},
    {"other version", nullptr, MORSELA_OTHER_VERSION_MODULE, "is of version 3, this program needs version 2"},
    {"no entry point", nullptr, MORSELA_NO_ENTRY_MODULE, "has no entry point: "},
};

// The program copied alone into a fresh folder, with the case's module beside it.
struct LonelyProgram {
    explicit LonelyProgram(const ModuleCase& c) : folder(tempDir("display")) {
        fs::copy_file(MORSELA_BINARY, folder / "morsela");
        if (c.text) std::ofstream(folder / "morsela-display.so") << c.text;
        if (c.copyFrom) fs::copy_file(c.copyFrom, folder / "morsela-display.so");
    }
    ~LonelyProgram() { fs::remove_all(folder); }
    std::string binary() const { return (folder / "morsela").string(); }
    std::string module() const { return (folder / "morsela-display.so").string(); }
    fs::path folder;
};

GameLaunch launch(std::vector<std::string> args, const std::string& binary, bool window = false) {
    GameLaunch l{std::move(args), 0, nullptr, window, {}};
    l.binary = binary;
    return l;
}

TEST(DisplayModule, AHeadlessRunPlaysTheSameTraceWithoutIt) {
    const std::vector<std::string> args = {"--autoplay", "--seed", "7", "--quit-after", "20"};
    const GameProcess beside = runGame(launch(args, MORSELA_BINARY));
    ASSERT_GT(count(parse(beside.trace), {{"ev", "scene"}}), 1) << beside.output;
    for (const ModuleCase& c : kCases) {
        const LonelyProgram program(c);
        const GameProcess alone = runGame(launch(args, program.binary()));
        EXPECT_EQ(alone.trace, beside.trace) << c.name;
        EXPECT_EQ(alone.output.find("display module"), std::string::npos) << c.name << ": " << alone.output;
    }
}

TEST(DisplayModule, AWindowOrOffscreenRunWithoutItNamesTheFileAndGoesOnHeadless) {
    for (const ModuleCase& c : kCases) {
        const LonelyProgram program(c);
        const std::string cause = "(the display module " + program.module() + " " + c.why;
        const GameProcess window = runGame(launch({"--quit-after", "0.5"}, program.binary(), true));
        EXPECT_NE(window.output.find("morsela: no window can be opened " + cause), std::string::npos)
            << c.name << window.output;
        EXPECT_NE(window.output.find("running headless with the autoplay demo\n"), std::string::npos) << window.output;
        EXPECT_NE(window.output.find("morsela: loading screen"), std::string::npos) << "the demo plays: " << window.output;

        const std::string shot = (program.folder / "shot.png").string();
        const GameProcess offscreen =
            runGame(launch({"--offscreen", "--screenshot", shot + "@0.2", "--quit-after", "0.5"}, program.binary()));
        EXPECT_NE(offscreen.output.find("morsela: no offscreen drawing " + cause), std::string::npos)
            << c.name << offscreen.output;
        EXPECT_FALSE(fs::exists(shot)) << c.name;
        EXPECT_GT(count(parse(offscreen.trace), {{"ev", "scene"}}), 0) << "it plays headless: " << offscreen.output;

        const GameProcess recording = runGame(
            GameLaunch{{"--record", (program.folder / "rec.script").string()}, 1, nullptr, true, {}, program.binary()});
        EXPECT_NE(recording.output.find("so there is nothing to --record"), std::string::npos) << recording.output;
    }
}

// What the program loads before it runs anything (the loader's own listing, as ldd asks for it):
// nothing of the display, whatever the run will be.
TEST(DisplayModule, TheProgramItselfLoadsNoDisplayOrSoundLibrary) {
    GameLaunch listing{{"--quit-after", "0"}, 0, nullptr, true, {"LD_TRACE_LOADED_OBJECTS=1"}};
    const GameProcess run = runGame(listing);
    ASSERT_NE(run.output.find("libc.so"), std::string::npos) << "the loader lists what it maps: " << run.output;
    for (const char* library : {"libSDL2", "libopenal", "libepoxy", "libGL", "libEGL", "libX11", "libwayland", "libasound",
                                "libpulse", "libstb", "libz."})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library << " in\n" << run.output;
}

// Beside the program the module loads: an offscreen run saves its screenshot.
TEST(DisplayModule, TheBuiltModuleBesideTheProgramDraws) {
    const std::string shot = tempDir("display") + "/shot.png";
    const GameProcess run = runGame({"--offscreen", "--screenshot", shot + "@0.2", "--quit-after", "0.3"});
    EXPECT_EQ(run.output.find("display module"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shot)) << run.output;
    fs::remove_all(fs::path(shot).parent_path());
}

}  // namespace
