// Offscreen: the game drawn with real GL into a framebuffer, no window and no X server needed.
// The clock is virtual (game frames of 1/60 s under a pretended display of 1/fps), so a screenshot at 2.5 s shows the same picture on any
// machine. A frame is drawn only when a screenshot is due; the rest only advance. With
// screenshots and no --quit-after or --quit-after-cycles, the run ends after the last one.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/BackendRuns.h"
#include "app/QaReport.h"
#include "app/InspectorSlot.h"
#include "platform/os/Os.h"
#include "platform/present/Present.h"
#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"

namespace morsela {

int runOffscreen(CommandLine& cl) {
    engine::Screen screen;
    engine::ScreenDesc desc;
    desc.offscreen = true;
    desc.width = cl.width;
    desc.height = cl.height;
    engine::Presenter presenter;
    presenter.prepare();  // the UI atlases are read while the context is made
    std::string problem;
    if (!screen.open(desc)) problem = screen.error();
    else if (!presenter.create()) problem = presenter.error();
    if (!problem.empty()) {
        std::fprintf(stderr, "morsela: no offscreen drawing (%s); running headless, so no screenshots are saved\n",
                     problem.c_str());
        return runHeadless(cl);
    }

    InspectorSlot inspector;  // --inspect: the panel in every screenshot, its trace tail from the start
    if (cl.inspect && !inspector.open(nullptr)) return 1;
    engine::Runtime runtime(cl.runtime);
    QaReport report;
    if (!startGame(runtime, cl, report)) return 1;
    engine::releaseFreedMemory();  // the start's transient memory, before the first frame's peak
    std::vector<Screenshot> shots = cl.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
    const bool endAfterShots = !shots.empty() && cl.runtime.quitAfter < 0.0 && cl.runtime.quitAfterCycles < 0;
    // The display pretended by --fps decides when a frame can be drawn; the game frames under
    // it are the fixed 1/60 s of every backend.
    engine::FrameClock clock;
    const double display = 1.0 / double(cl.fps);
    size_t next = 0;
    int failed = 0;
    AutoplayGuard guard(cl, report);
    bool readingAhead = false;
    while (!runtime.quitRequested()) {
        runGameFrames(runtime, clock.advance(display), [&] {
            presenter.update(runtime);
            guard.afterFrame(runtime);
        });
        const double now = runtime.runSeconds();  // a pause (the panel, an ad) still reaches its shots
        if (next < shots.size() && now + 1e-9 >= shots[next].seconds) {
            screen.beginFrame();
            inspector.selectFirstBehaviour(runtime);
            inspector.draw(presenter, runtime, screen.drawableSize(), screen.drawableSize());
            for (; next < shots.size() && now + 1e-9 >= shots[next].seconds; ++next)
                if (!screen.savePng(shots[next].file)) ++failed;
            screen.present();
        }
        if (endAfterShots && next >= shots.size()) runtime.requestQuit();
        // After the first frames and any picture of them, and only for a run that goes on.
        if (!readingAhead && !runtime.quitRequested()) {
            readLevelsAhead(runtime);
            readingAhead = true;
        }
    }
    for (; next < shots.size(); ++next, ++failed)
        std::fprintf(stderr, "morsela: the run ended at %.3f s, before the screenshot %s@%g was due\n", runtime.runSeconds(),
                     shots[next].file.c_str(), shots[next].seconds);
    runtime.finish();
    report.close();
    if (guard.exitStatus() != 0) return guard.exitStatus();
    return failed > 0 ? 1 : 0;
}

}  // namespace morsela
