// A window run played with a real mouse (xdotool under a private Xvfb), recorded with
// --record, then replayed headless from the recording: the two traces are the same byte for
// byte. The mouse swipes the ball of the swipe level, so the trace holds a verdict and a hand-off
// that depend on every frame of the drag.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/e2e/XTools.h"
#include "tests/support/PrivateX.h"

using namespace morsela::testing;

TEST(WindowRecording, AMouseSwipeRecordedInTheWindowReplaysHeadlessToTheSameTrace) {
    if (!executable("/usr/bin/Xvfb") || !executable("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool drive this test (scripts/install-deps.sh installs both)";
    PrivateX x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    const std::vector<std::string> env = {"DISPLAY=" + x.display};

    // The swipe, in window pixels of the 540x960 window (half the reference screen, y down):
    // from the ball up the lane, in small steps, as a hand moves.
    std::thread player([&] {
        const std::string window = runTool(
            {"/usr/bin/timeout", "60", "/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "Morsela"}, env);
        ASSERT_FALSE(window.empty()) << "the game's window never showed";
        const std::string id = window.substr(0, window.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        std::vector<std::string> swipe = {"/usr/bin/xdotool", "mousemove", "--window", id, "270", "700", "mousedown", "1"};
        for (int y = 680; y >= 300; y -= 20)
            swipe.insert(swipe.end(), {"sleep", "0.04", "mousemove", "--window", id, "270", std::to_string(y)});
        swipe.insert(swipe.end(), {"mouseup", "1"});
        runTool(swipe, env);
    });
    GameLaunch launch;
    launch.window = true;
    launch.environment = env;
    launch.args = {"--record", "{data}/played.script", "--level", "13",     "--seed",
                   "5",        "--quit-after",         "20",      "--size", "540x960",
                   "--mute"};
    GameProcess window = runGame(launch);
    player.join();

    const std::string recording = readAll(window.dataDir + "/played.script");
    ASSERT_NE(recording.find("\npress "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nmove "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nrelease"), std::string::npos) << recording;
    EXPECT_NE(recording.find("# seed 5, start: level 13, ads interactive"), std::string::npos) << recording;
    const size_t quitAt = recording.rfind("--quit-after ");
    ASSERT_NE(quitAt, std::string::npos);
    const std::string quitAfter = recording.substr(quitAt + 13, recording.find(' ', quitAt + 13) - quitAt - 13);

    const std::vector<nlohmann::json> played = parse(window.trace);
    EXPECT_GE(count(played, {{"ev", "scene"}, {"name", "14"}}), 1) << "the swipe reached no hand-off:\n" << window.trace;

    GameProcess replay = runGame({"--seed", "5", "--ads", "interactive", "--level", "13", "--script",
                                  window.dataDir + "/played.script", "--quit-after", quitAfter});
    EXPECT_EQ(replay.trace, window.trace) << recording;
}
