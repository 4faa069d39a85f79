#include "app/Backends.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/BackendRuns.h"
#ifndef __EMSCRIPTEN__
#include "app/DisplayModule.h"
#endif
#include "app/QaReport.h"
#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "game/Levels.h"
#include "platform/admediation/AdMediation.h"
#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"

namespace morsela {

void runGameFrames(engine::Runtime& runtime, int due, const std::function<void()>& afterEach) {
    for (int i = 0; i < due && !runtime.quitRequested(); ++i) {
        runtime.frame(engine::FrameClock::kGameFrame);
        if (afterEach) afterEach();
    }
}

AutoplayWatch::Moment watchMoment(engine::Runtime& runtime) {
    AutoplayWatch::Moment now{runtime.runSeconds(), ""};
    if (const std::optional<engine::AdOverlay> ad = runtime.ads().overlay();
        ad && runtime.pausedFor(engine::PauseReason::fullscreenAd))
        now.heldBy = std::string(ad->kind == engine::AdKind::rewarded ? "a rewarded video" : "an interstitial") + " from " +
                     (ad->network.empty() ? "an ad network" : ad->network);
    else if (runtime.pausedFor(engine::PauseReason::panel)) now.heldBy = "the pause panel";
    return now;
}

void AutoplayGuard::afterFrame(engine::Runtime& runtime) {
    if (!on_ || stalled_) return;
    // An interactive fullscreen ad waits for the player's X, and game time stands still under
    // it: the built-in player taps the X once the ad has played through, as a player would.
    const std::optional<engine::AdOverlay> ad = runtime.ads().overlay();
    if (ad && ad->secondsLeft <= 0 && runtime.options().ads == "interactive") {
        const engine::AdRect& x = ad->closeButton;
        runtime.ads().pointerPressed(x.x + x.width / 2, x.y + x.height / 2);
    }
    const std::string stall = watch_.check(runtime.world(), watchMoment(runtime));
    if (stall.empty()) return;
    std::fprintf(stderr, "morsela: %s\n", stall.c_str());
    if (report_) report_->stalled(stall);
    stalled_ = true;
    runtime.requestQuit();
}

bool startGame(engine::Runtime& runtime, const CommandLine& cl, QaReport& report) {
    if (!cl.reportPath.empty()) {
        const std::string problem = report.open(cl.reportPath, runtime);
        if (!problem.empty()) {
            std::fprintf(stderr, "morsela: --report: %s\n", problem.c_str());
            return false;
        }
    }
    runtime.setCycleRule(cycleRule());
    if (!runtime.start()) return false;
    if (cl.level >= 0) startAtLevel(*findLevel(cl.level));
    return true;
}

void readLevelsAhead(engine::Runtime& runtime) {
    std::vector<std::string> order;
    for (int level : levelOrder()) order.push_back(std::to_string(level));
    runtime.scenes().prefetch(std::move(order));
}

int runHeadless(CommandLine& cl) {
    engine::Runtime runtime(cl.runtime);
    readLevelsAhead(runtime);  // beside the start, which loads the loading screen
    QaReport report;
    if (!startGame(runtime, cl, report)) return 1;
    // The display it pretends only sets how the game frames are grouped; there is no drawing.
    engine::FrameClock clock;
    const double display = 1.0 / double(cl.fps);
    AutoplayGuard guard(cl, report);
    while (!runtime.quitRequested()) runGameFrames(runtime, clock.advance(display), [&] { guard.afterFrame(runtime); });
    runtime.finish();
    report.close();
    return guard.exitStatus();
}

int runDemo(CommandLine& cl) {
    cl.runtime.autoplay = true;
    engine::Runtime runtime(cl.runtime);
    readLevelsAhead(runtime);
    QaReport report;
    if (!startGame(runtime, cl, report)) return 1;
    // Game frames on the real clock: one every 1/60 s, however fast the CPU is.
    const auto frameTime = std::chrono::duration<double>(1.0 / 60.0);
    auto due = std::chrono::steady_clock::now();
    std::string scene;
    int level = -1;
    AutoplayGuard guard(cl, report);
    while (!runtime.quitRequested()) {
        runtime.frame(engine::FrameClock::kGameFrame);
        guard.afterFrame(runtime);
        const GameManager* g = GameManager::i.get();
        const std::string now = runtime.world().currentScene();
        // A level that plays twice in a row (scene 1) is told by its new level number.
        if (g && (now != scene || g->levelCounter != level)) {
            scene = now;
            level = g->levelCounter;
            if (scene == "0") std::printf("morsela: loading screen  (wins %d, losses %d)\n", g->winCounter, g->loseCounter);
            else
                std::printf("morsela: level %d, scene %s  (wins %d, losses %d)\n", level + 1, scene.c_str(), g->winCounter,
                            g->loseCounter);
            std::fflush(stdout);
        }
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
        std::this_thread::sleep_until(due);
    }
    runtime.finish();
    report.close();
    return guard.exitStatus();
}

int run(CommandLine& cl) {
#ifdef __EMSCRIPTEN__
    return runWeb(cl);  // a page has one way to run
#else
    if (cl.backend == Backend::Headless) return runHeadless(cl);
    // Drawing and sound live in the display module, opened only now that a run needs them. Without
    // it the run goes on as one whose window or offscreen context failed.
    std::string problem;
    const DisplayModule* display = openDisplayModule(problem);
    if (cl.backend == Backend::Offscreen) {
        if (display) return display->runOffscreen(cl);
        std::fprintf(stderr, "morsela: no offscreen drawing (%s); running headless, so no screenshots are saved\n",
                     problem.c_str());
        return runHeadless(cl);
    }
    if (display) return display->runWindow(cl);
    if (!cl.recordPath.empty()) {
        std::fprintf(stderr, "morsela: no window can be opened (%s), so there is nothing to --record\n", problem.c_str());
        return 1;
    }
    std::fprintf(stderr, "morsela: no window can be opened (%s); running headless with the autoplay demo\n", problem.c_str());
    return runDemo(cl);
#endif
}

}  // namespace morsela
