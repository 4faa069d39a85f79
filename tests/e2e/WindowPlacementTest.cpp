// Where the desktop window opens: the fitting arithmetic as a table, then the real window
// under a private Xvfb of a laptop's 1366×768 and of a 2560×1440 screen, measured with
// xdotool and xprop, moved and resized as a player would, and opened again where it was left.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "app/WindowPlacement.h"
#include "tests/e2e/XTools.h"
#include "tests/support/PrivateX.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

// More than the ratio counts: the size itself is used when no display is known, and half of it is
// the least size, 270x480 here.
const WindowArea kGame{0, 0, 540, 960};       // the game's 9:16
const WindowArea kInspector{0, 0, 960, 960};  // the game beside the inspector's panel

// Writes the same "X,Y WxH" form as Seen::geometry, so a stored place and a measured window can be
// checked against the same kind of text.
std::string shown(const WindowArea& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" + std::to_string(a.height);
}

}  // namespace

// The laptop row shows the fitting. 768 less 48 for the title bar leaves 720, which is 45 steps of
// 16, so the width is 45 * 9 = 405 and x is (1366 - 405) / 2, cut to 480. Under the top bar 693 is
// left, 43 whole steps: 387x688, and the 5 spare pixels put y at 27 + 48 + 2 = 77.
TEST(WindowPlacement, TheWindowIsTheLargestOfItsShapeThatFitsOrWhereTheLastRunLeftIt) {
    const WindowArea laptop{0, 0, 1366, 768};
    const WindowArea laptopWithPanel{0, 27, 1366, 741};  // a top bar of 27
    const WindowArea big{0, 0, 2560, 1440};
    const WindowArea rightOfLaptop{1366, 0, 1920, 1080};
    struct Case {
        const char* what;
        // Display areas in desktop coordinates, the one to open on first. An area need not start
        // at 0,0, so its origin has to be added to the result.
        std::vector<WindowArea> usable;
        WindowArea shape;
        // Empty stands for a run with no stored place.
        std::optional<WindowArea> remembered;
        WindowArea expected;
    };
    // In the remembered rows the middle of the window decides: at x 1100 and 360 wide it is at
    // 1280, still on a 1366 screen, so the place is kept. At x 3000 it is on no display, and the
    // window is centred on the full height, (768 - 640) / 2 = 64, not below a title bar's room as
    // a fitted one is.
    const Case cases[] = {
        // Room is left for the title bar (48) and the sides (16 each); 9:16 in whole steps.
        {"a laptop", {laptop}, kGame, {}, {480, 48, 405, 720}},
        {"a laptop under a top bar", {laptopWithPanel}, kGame, {}, {489, 77, 387, 688}},
        {"a big screen", {big}, kGame, {}, {888, 48, 783, 1392}},
        {"a 4K screen stops at the reference canvas", {{0, 0, 3840, 2160}}, kGame, {}, {1380, 144, 1080, 1920}},
        {"the first display is the one opened on", {rightOfLaptop, laptop}, kGame, {}, {2038, 52, 576, 1024}},
        {"a square for the inspector", {laptop}, kInspector, {}, {323, 48, 720, 720}},
        {"a screen smaller than the least size gets what fits", {{0, 0, 320, 400}}, kGame, {}, {61, 48, 198, 352}},
        {"no display known: the game's own size", {}, kGame, {}, {0, 0, 540, 960}},
        {"remembered on the screen", {laptop}, kGame, WindowArea{100, 50, 360, 640}, {100, 50, 360, 640}},
        {"remembered in another shape", {laptop}, kGame, WindowArea{10, 20, 900, 600}, {10, 20, 900, 600}},
        {"remembered half off the edge, its middle on", {laptop}, kGame, WindowArea{1100, 50, 360, 640}, {1100, 50, 360, 640}},
        {"remembered on the second display",
         {laptop, rightOfLaptop},
         kGame,
         WindowArea{1500, 100, 450, 800},
         {1500, 100, 450, 800}},
        {"remembered on a display since unplugged: centred, its size kept",
         {laptop},
         kGame,
         WindowArea{3000, 50, 360, 640},
         {503, 64, 360, 640}},
        {"remembered too big for its display now: fitted again", {laptop}, kGame, WindowArea{0, 0, 720, 1280}, {480, 48, 405, 720}},
        {"remembered smaller than the least size: fitted again",
         {laptop},
         kGame,
         WindowArea{100, 50, 90, 160},
         {480, 48, 405, 720}},
    };
    for (const Case& c : cases) {
        const WindowArea got = fitWindow(c.usable, c.shape, c.remembered);
        EXPECT_EQ(got, c.expected) << c.what << ": " << shown(got);
        // Fitted rows alone are held to shape and bounds. A remembered window may have any shape,
        // such as 900x600, and may hang over an edge, and without a display there is no front() to
        // compare with.
        if (!c.remembered && !c.usable.empty()) {
            // Cross-multiplying compares the two ratios in whole numbers, with no rounding: 405 *
            // 960 and 720 * 540 are both 388800.
            EXPECT_EQ(got.width * c.shape.height, got.height * c.shape.width) << c.what << ": not the view's shape";
            const WindowArea& d = c.usable.front();
            EXPECT_TRUE(got.x >= d.x && got.y >= d.y && got.x + got.width <= d.x + d.width && got.y + got.height <= d.y + d.height)
                << c.what << ": off its display";
        }
    }
    // The least size: half the old default, or what fits a tiny screen.
    EXPECT_EQ(minimumWindowSize({laptop}, kGame), (WindowArea{0, 0, 270, 480}));
    // Half the game's size would be 480 high, but this screen has 400 - 48 = 352 to give, so the
    // least size shrinks to what the fitting finds, 22 steps of 9:16.
    EXPECT_EQ(minimumWindowSize({{0, 0, 320, 400}}, kGame), (WindowArea{0, 0, 198, 352}));
    EXPECT_EQ(minimumWindowSize({laptop}, kInspector), (WindowArea{0, 0, 480, 480}));
}

TEST(WindowPlacement, TheWindowFileKeepsAPlaceAndAFaultyOneIsToldAndIgnored) {
    const std::string folder = tempDir("window-file");
    EXPECT_FALSE(rememberedWindow(folder).area) << "no file, no place";
    EXPECT_EQ(rememberedWindow(folder).problem, "");
    // A negative x has to survive the round trip, as a window may hang over the left edge, and so
    // does a size that is not exactly 9:16.
    ASSERT_EQ(rememberWindow(folder, {-20, 35, 400, 711}), "");
    const RememberedWindow back = rememberedWindow(folder);
    ASSERT_TRUE(back.area);
    EXPECT_EQ(*back.area, (WindowArea{-20, 35, 400, 711}));
    // problem is a part of the expected message, naming the file and the field at fault.
    struct Bad {
        const char* text;
        const char* problem;
    };
    const Bad bad[] = {
        {"{\"x\": 1, \"y\": 2, \"width\": 300}", "window.json: height: expected a whole number from 1 to 16384"},
        {"{\"x\": 1, \"y\": \"top\", \"width\": 300, \"height\": 500}", "window.json: y: expected a whole number"},
        {"{\"x\": 1.5, \"y\": 2, \"width\": 300, \"height\": 500}", "window.json: x: expected a whole number"},
        {"{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 500}", "window.json: width: expected a whole number from 1"},
        {"{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 1e9}", "window.json: height: expected a whole number"},
        {"[1, 2, 300, 500]", "window.json: not a JSON object"},
        {"{\"x\": 1,", "window.json: not a JSON object"},
    };
    for (const Bad& b : bad) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before it is read back. Opening it also empties the file of the previous row's text.
        std::ofstream(folder + "/window.json") << b.text;
        const RememberedWindow r = rememberedWindow(folder);
        EXPECT_FALSE(r.area) << b.text;
        EXPECT_NE(r.problem.find(b.problem), std::string::npos) << b.text << ": " << r.problem;
        EXPECT_NE(r.problem.find("the window opens at the size that fits the screen"), std::string::npos) << r.problem;
    }
    std::filesystem::remove_all(folder);
}

namespace {

// geometry and least are measured while the game runs, before any command moves the window; the
// other members are taken after it has ended. Text that could not be measured stays empty or
// incomplete, and the expectations then fail.
struct Seen {
    std::string geometry;            // "X,Y WxH" as xdotool measures it
    std::string least;               // the least size the window asks of the desktop, "WxH"
    std::optional<WindowArea> kept;  // the place the run left in its window file
    std::string keptText;            // that file as it is after the run
    std::string output;
};

// Runs the game in a window under `x` for `seconds`; while it runs, measures the window and then
// runs each `xdotool` command on it ("WIN" stands for the window).
Seen openWindow(PrivateX& x, GameLaunch launch, const std::vector<std::vector<std::string>>& afterwards = {}) {
    const std::vector<std::string> env = {"DISPLAY=" + x.display};
    Seen seen;
    // runGame returns only when the game has ended, so the window is measured from a second
    // thread, started first. The search waits for the window to appear, and timeout ends that wait
    // after 60 s so that a game without a window cannot hang the test.
    std::thread player([&] {
        const std::string found = runTool(
            {"/usr/bin/timeout", "60", "/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "Morsela"}, env);
        if (found.empty()) return;
        // The search prints one id a line; the first is used.
        const std::string id = found.substr(0, found.find('\n'));
        std::istringstream shape(runTool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}, env));
        std::map<std::string, std::string> v;
        // The tool prints NAME=value lines: X=480, Y=48, WIDTH=405 and HEIGHT=720 become "480,48
        // 405x720". Lines without an equals sign are passed over.
        for (std::string line; std::getline(shape, line);)
            if (size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
        seen.geometry = v["X"] + "," + v["Y"] + " " + v["WIDTH"] + "x" + v["HEIGHT"];
        const std::string hints = runTool({"/usr/bin/xprop", "-id", id, "WM_NORMAL_HINTS"}, env);
        const std::string key = "program specified minimum size: ";
        if (size_t at = hints.find(key); at != std::string::npos) {
            // Takes the rest of the line after the key and turns "270 by 480" into "270x480".
            std::string least = hints.substr(at + key.size(), hints.find('\n', at) - at - key.size());
            seen.least = least.replace(least.find(" by "), 4, "x");
        }
        // Each command is copied, so putting the id in place of "WIN" leaves the caller's list as
        // it was.
        for (std::vector<std::string> command : afterwards) {
            for (std::string& a : command)
                if (a == "WIN") a = id;
            command.insert(command.begin(), "/usr/bin/xdotool");
            runTool(command, env);
        }
    });
    launch.window = true;
    launch.environment = env;
    launch.args.insert(launch.args.end(), {"--mute", "--seed", "3"});
    GameProcess run = runGame(launch);
    // The thread writes into seen through a reference, so it is joined before this function
    // touches seen or returns. That is also why no lock is needed.
    player.join();
    // The window file is read after the game has exited, so it shows the place that was kept at
    // the end, with the player's moves in it.
    seen.kept = rememberedWindow(run.dataDir).area;
    seen.keptText = readAll(run.dataDir + "/window.json");
    seen.output = run.output;
    return seen;
}

// One missing tool is enough to skip the window tests, which leaves the arithmetic and file tests
// running on a machine without X tools.
bool windowTools() {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xprop"})
        if (!executable(tool)) return false;
    return true;
}

}  // namespace

TEST(WindowPlacement, OnALaptopScreenTheWholeWindowShowsAndOpensAgainWhereThePlayerLeftIt) {
    if (!windowTools()) GTEST_SKIP() << "Xvfb, xdotool and xprop drive this test (scripts/install-deps.sh installs them)";
    PrivateX x("1366x768");
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";

    // A first run: fitted and centred; the player shrinks it and puts it at the top left.
    const Seen first =
        openWindow(x, {{"--quit-after", "6"}}, {{"windowsize", "WIN", "360", "640"}, {"windowmove", "WIN", "100", "50"}});
    // This is the place before the player's commands, the same as the laptop row of the table; the
    // kept place below is the one after them.
    EXPECT_EQ(first.geometry, "480,48 405x720");
    EXPECT_EQ(first.least, "270x480");
    ASSERT_TRUE(first.kept) << first.output;
    EXPECT_EQ(shown(*first.kept), "100,50 360x640");

    // The next run opens there; a place on a display no longer there is centred, its size kept;
    // --size wins and leaves the kept place alone.
    struct Case {
        const char* file;
        std::vector<std::string> args;
        const char* geometry;
    };
    // The screen is 1366 wide, so x 3000 is off it and the window is centred: (1366 - 360) / 2 =
    // 503 and (768 - 640) / 2 = 64. With --size 300x500 the same sum gives 533 and 134, whatever
    // the file says.
    const Case cases[] = {
        {R"({"x": 100, "y": 50, "width": 360, "height": 640})", {}, "100,50 360x640"},
        {R"({"x": 3000, "y": 50, "width": 360, "height": 640})", {}, "503,64 360x640"},
        {R"({"x": 100, "y": 50, "width": 360, "height": 640})", {"--size", "300x500"}, "533,134 300x500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameLaunch launch;
        // The file is written before the game starts, since the place is needed when the window
        // opens. c is captured by reference, which holds because the launch is used up within this
        // turn of the loop.
        launch.prepare = [&c](const std::string& dataDir) { std::ofstream(dataDir + "/window.json") << c.file; };
        launch.args = c.args;
        launch.args.insert(launch.args.end(), {"--quit-after", "3"});
        const Seen seen = openWindow(x, launch);
        EXPECT_EQ(seen.geometry, c.geometry) << seen.output;
        // The text is compared byte for byte, so even writing the same place again in another
        // layout would fail.
        if (!c.args.empty()) { EXPECT_EQ(seen.keptText, c.file) << "--size changed the kept place"; }
    }
}

TEST(WindowPlacement, OnABigScreenTheWindowGrowsToFitIt) {
    if (!windowTools()) GTEST_SKIP() << "Xvfb, xdotool and xprop drive this test (scripts/install-deps.sh installs them)";
    PrivateX x("2560x1440");
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    const Seen seen = openWindow(x, {{"--quit-after", "3"}});
    // 1440 - 48 = 1392 is 87 steps of 16, so the width is 87 * 9 = 783 and x is (2560 - 783) / 2,
    // cut to 888. The least size does not grow with the screen.
    EXPECT_EQ(seen.geometry, "888,48 783x1392");
    EXPECT_EQ(seen.least, "270x480");
    // Nobody moved this window, yet its place is kept: a run stores where it stood even when that
    // is just where it opened.
    ASSERT_TRUE(seen.kept) << seen.output;
    EXPECT_EQ(shown(*seen.kept), "888,48 783x1392");
}
