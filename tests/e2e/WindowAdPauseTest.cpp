// Fullscreen ads hold the game in a real window (a private Xvfb): a rewarded video and an
// interstitial are shown, closed, and the game goes on. The window plays an input script on its
// real clock, so the run's frames are those of the script while the trace tells game time: what
// passes while an ad is up is run time only.
//
// The way to the ads: three levels from --level 2 bring the loading screen with its ads panel
// (the golden knife's video); its next button starts the loading, which shows an interstitial
// once an earlier run has played the first loading sequence (the stored "val").
#include <gtest/gtest.h>

#include <fstream>

#include "game/SaveKeys.h"
#include "platform/store/SettingsStore.h"
#include "tests/e2e/XTools.h"
#include "tests/support/PrivateX.h"

using namespace morsela::testing;

namespace {

// How long the script keeps each ad up before it presses the close button (at 980 1820, the
// ad package's top-right corner), and when the loading screen shows its interstitial after the
// next button: the game stands still for the video's and the interstitial's time on screen.
constexpr double kVideoUp = 6.0;         // more than the video's 5 s, so the reward is earned
constexpr double kAfterNext = 6.5;       // from the next button to the interstitial's close
constexpr double kInterstitialAt = 3.0;  // game seconds from the next button to the interstitial
constexpr double kQuitAfter = 36.0;

std::string script() {
    return std::string(R"(# the catch-the-glass level, then two colour levels
wait 2.4
click DropButton
wait-scene 3
wait 1.2
click-any Red Blue Green Yellow Purple Orange Pink
wait 0.8
click PressButton
wait-scene 4
wait 1.2
click-any Red Blue Green Yellow Purple Orange Pink
wait 0.8
click PressButton
# the ads panel: the golden knife's video, watched to the end and closed
wait-scene 0
wait 1
click GoldenKnifeButton
wait )") + std::to_string(kVideoUp) +
           R"(
click 980 1820
wait 1
click NextButton
# the interstitial of the loading, closed once it has played through
wait )" + std::to_string(kAfterNext) +
           R"(
click 980 1820
)";
}

const nlohmann::json* first(const std::vector<nlohmann::json>& events, const nlohmann::json& like) {
    for (const auto& e : events)
        if (count({e}, like) == 1) return &e;
    return nullptr;
}

}  // namespace

TEST(WindowAdPause, GameTimeStandsStillUnderARewardedVideoAndAnInterstitialAndGoesOnAfterThem) {
    if (!executable("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb drives this test (scripts/install-deps.sh installs it)";
    PrivateX x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";

    GameLaunch launch;
    launch.window = true;
    launch.environment = {"DISPLAY=" + x.display};
    launch.prepare = [](const std::string& dataDir) {
        std::ofstream(dataDir + "/ads.script") << script();
        engine::SettingsOpenResult opened = engine::SettingsStore::open(dataDir);
        ASSERT_TRUE(opened.store.setInt(morsela::keys::Val.name, 1));  // the first loading has played
    };
    launch.args = {"--level", "2",     "--seed", "5",      "--script",     "{data}/ads.script",       "--size",
                   "540x960", "--fps", "20",     "--mute", "--quit-after", std::to_string(kQuitAfter)};
    GameProcess window = runGame(launch);
    const std::vector<nlohmann::json> events = parse(window.trace);
    ASSERT_FALSE(events.empty()) << window.output;

    // The video: its reward is earned (it played its 5 s through), yet no game time passed.
    const nlohmann::json* video = first(events, {{"ev", "ad"}, {"op", "rewarded"}});
    const nlohmann::json* result = first(events, {{"ev", "ad_result"}});
    ASSERT_TRUE(video && result) << window.trace;
    EXPECT_EQ((*result)["watched"], true) << window.trace;
    EXPECT_NEAR((*result)["t"].get<double>(), (*video)["t"].get<double>(), 0.02) << window.trace;

    // The interstitial: the loading goes on after it and brings the next level, 2.5 s of game
    // time later as ever.
    const nlohmann::json* interstitial = first(events, {{"ev", "ad"}, {"op", "interstitial"}});
    const nlohmann::json* next = first(events, {{"ev", "scene"}, {"name", "5"}});
    ASSERT_TRUE(interstitial && next) << window.trace;
    EXPECT_NEAR((*next)["t"].get<double>() - (*interstitial)["t"].get<double>(), 2.5, 0.02) << window.trace;

    // Over the whole run the game lost exactly the time the two ads were up, and nothing more:
    // it went on after each of them.
    const nlohmann::json& quit = events.back();
    ASSERT_EQ(quit["ev"], "quit") << window.trace;
    const double held = kQuitAfter - quit["t"].get<double>();
    EXPECT_NEAR(held, kVideoUp + (kAfterNext - kInterstitialAt), 0.1) << window.trace;
}
