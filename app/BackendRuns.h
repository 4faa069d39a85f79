// The backends one by one (Backends.cpp picks between them). Each runs the game to its end
// and returns the process's exit code.
#pragma once

#include <functional>

#include "app/CommandLine.h"
#include "game/AutoplayWatch.h"

namespace engine {
class Runtime;
}

namespace morsela {

class QaReport;

// The report opened (--report), Runtime::start, then what the command line asks of the game's
// start (--level, --variant).
bool startGame(engine::Runtime& runtime, const CommandLine& cl, QaReport& report);
// The levels read ahead of their loads on the scene loader's thread, in the cycle's order (the
// loading screen is never read again: the score panel it leaves keeps its data). Windows and
// screenshots call it once their first picture is out, so that nothing of it is alive before.
void readLevelsAhead(engine::Runtime& runtime);
// Runs the game frames a FrameClock made due (each a fixed 1/60 s), stopping at a quit;
// `afterEach` follows every one (a presenter's update).
void runGameFrames(engine::Runtime& runtime, int due, const std::function<void()>& afterEach = nullptr);

// What the autoplay watch is told after a frame: the run's seconds and what holds the game
// still (a fullscreen ad by its kind and network, the pause panel), "" while it runs.
AutoplayWatch::Moment watchMoment(engine::Runtime& runtime);

// Under --autoplay, the watch on the built-in player, told after every game frame: once a level
// has stalled its line is on stderr, the run is asked to end, and exitStatus() is
// AutoplayWatch::kExitStatus.
class AutoplayGuard {
public:
    // A --report hears the stall's line too, for the visit that stalled.
    AutoplayGuard(const CommandLine& cl, QaReport& report) : on_(cl.runtime.autoplay), report_(&report) {}
    void afterFrame(engine::Runtime& runtime);
    int exitStatus() const { return stalled_ ? AutoplayWatch::kExitStatus : 0; }

private:
    bool on_;
    bool stalled_ = false;
    QaReport* report_;
    AutoplayWatch watch_;
};

// No window, no GPU, no sound device; the virtual clock runs as fast as the CPU allows.
int runHeadless(CommandLine& cl);
// The autoplay demo headless, for a start with no display: the built-in player plays on the
// real clock and each scene it reaches is told in one line.
int runDemo(CommandLine& cl);
// Real GL with no window (SDL's offscreen driver), the virtual clock, screenshots.
int runOffscreen(CommandLine& cl);
// A desktop window with the real clock, mouse and touch, sound and interactive ads; falls back
// to headless with the autoplay demo when no window can be opened.
int runWindow(CommandLine& cl);
// The browser page (app/WebBackend.cpp): canvas, touch and mouse, WebGL 2, Web Audio, the real
// clock in fixed 60 Hz frames. Returns once the page's loop is running.
int runWeb(CommandLine& cl);

}  // namespace morsela
