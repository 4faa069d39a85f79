// The desktop window: real clock, mouse and touch, sound, interactive ads and real links. The
// game's frames are the fixed 1/60 s of every backend (FrameClock); drawing follows the display.
//
//   F11 (or --fullscreen)  borderless fullscreen on and off     M  the Sound setting off and on (kept; --mute: off for one run)
//   Escape / Back          closes a fullscreen ad (a press on its close button), else leaves fullscreen
//   --record FILE          the pointer written down as an input script (app/Recording.h)
//   --inspect              the live inspector beside the game (platform/inspect/Inspector.h)
// The 9:16 view is letterboxed into whatever size the window has; pointer positions go through
// the same letterbox into reference units. Losing focus or minimising pauses the game (no time,
// tweens or sound pass) until the window is back.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/BackendRuns.h"
#include "app/QaReport.h"
#include "app/InspectorSlot.h"
#include "app/Recording.h"
#include "app/WindowPlacement.h"
#include "game/PausePanel.h"
#include "platform/admediation/AdMediation.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/os/Os.h"
#include "platform/present/Present.h"
#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"

namespace morsela {

namespace {

class WindowInput {
public:
    WindowInput(SDL_Window* window, engine::Screen& screen, engine::Runtime& runtime,
                std::function<glm::ivec4(glm::ivec2)> gameArea)
        : window_(window), screen_(screen), runtime_(runtime), gameArea_(std::move(gameArea)) {}

    // Handles one event; closing the window asks the runtime to quit.
    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: runtime_.requestQuit(); break;
            case SDL_WINDOWEVENT: windowEvent(e.window); break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) key(e.key.keysym.sym);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events of their own; SDL's copies as mouse clicks are skipped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
                runtime_.pointerFromDevice(toReference(float(e.button.x), float(e.button.y)), mouseHeld_);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                runtime_.pointerFromDevice(toReference(float(e.motion.x), float(e.motion.y)), mouseHeld_);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(e.tfinger, e.type); break;
            default: break;
        }
    }

    bool minimised() const { return minimised_; }

private:
    // Window points (y down) to reference units (y up) through the letterbox of the game's area
    // (all of the window, or its left part beside the inspector).
    glm::vec2 toReference(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const glm::ivec4 area = gameArea_ ? gameArea_({w, h}) : glm::ivec4(0, 0, w, h);
        return engine::Letterbox::fit(area.z, area.w).toReference({x - float(area.x), float(h) - y});
    }

    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        // One finger steers the pointer: the first down, until it lifts.
        if (type == SDL_FINGERDOWN && fingerDown_) return;
        if (type != SDL_FINGERDOWN && (!fingerDown_ || f.fingerId != finger_)) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const glm::vec2 at = toReference(f.x * float(w), f.y * float(h));
        if (type == SDL_FINGERDOWN) {
            fingerDown_ = true;
            finger_ = f.fingerId;
        } else if (type == SDL_FINGERUP) {
            fingerDown_ = false;
        }
        runtime_.pointerFromDevice(at, fingerDown_);
    }

    void key(SDL_Keycode k) {
        if (k == SDLK_F11) {
            screen_.setFullscreen(!screen_.isFullscreen());
        } else if (k == SDLK_m) {
            // The player's Sound setting, kept, and shown on the pause button and the panel.
            toggleSound(runtime_.world());
            std::fprintf(stderr, "morsela: sound %s\n", runtime_.audio().isMuted() ? "muted" : "on");
        } else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
            if (auto ad = runtime_.ads().overlay()) {
                // A press on the ad's close button, through the pointer like a click, so that a
                // recording holds it and its replay closes the ad on the same frame.
                const engine::AdRect& b = ad->closeButton;
                const glm::vec2 centre{b.x + b.width * 0.5f, b.y + b.height * 0.5f};
                runtime_.pointerFromDevice(centre, true);
                runtime_.pointerFromDevice(centre, false);
            } else if (screen_.isFullscreen()) {
                screen_.setFullscreen(false);
            }
        }
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
            default: return;
        }
        const bool pause = !focused_ || minimised_;
        if (pause && (mouseHeld_ || fingerDown_)) {
            // A pointer held as the window went away never comes up there: let go of it now.
            mouseHeld_ = fingerDown_ = false;
            runtime_.pointerFromDevice(runtime_.pointer().position, false);
        }
        runtime_.setPaused(engine::PauseReason::focus, pause);
    }

    SDL_Window* window_;
    engine::Screen& screen_;
    engine::Runtime& runtime_;
    std::function<glm::ivec4(glm::ivec2)> gameArea_;
    bool mouseHeld_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool focused_ = true;
    bool minimised_ = false;
};

}  // namespace

// Where the window opens: at --size when given, centred; else where the last run left it, or
// the largest window of the game's shape that fits the screen. A run with --size or --inspect
// (tests, screenshots, the developer's panel) neither reads nor keeps the player's place.
std::string placementFolder(const CommandLine& cl) {
    if (cl.sizeChosen || cl.inspect) return "";
    const engine::DataFolder data = engine::openDataFolder(cl.runtime.dataDir);
    return data.error.empty() ? data.path : "";  // the run itself says what is wrong with the folder
}

engine::WindowPlace placeWindow(const CommandLine& cl, const std::string& folder,
                                const std::vector<engine::ScreenArea>& usable) {
    std::vector<WindowArea> displays;
    for (const engine::ScreenArea& a : usable) displays.push_back({a.x, a.y, a.width, a.height});
    const WindowArea shape{0, 0, cl.width, cl.height};
    WindowArea least = minimumWindowSize(displays, shape);
    WindowArea area;
    if (cl.sizeChosen) {
        const WindowArea& first = displays.empty() ? WindowArea{0, 0, cl.width, cl.height} : displays.front();
        area = {first.x + (first.width - cl.width) / 2, first.y + (first.height - cl.height) / 2, cl.width, cl.height};
        least = {0, 0, std::min(least.width, cl.width), std::min(least.height, cl.height)};
    } else {
        RememberedWindow remembered;
        if (!folder.empty()) remembered = rememberedWindow(folder);
        if (!remembered.problem.empty()) std::fprintf(stderr, "morsela: %s\n", remembered.problem.c_str());
        area = fitWindow(displays, shape, remembered.area);
    }
    return {{area.x, area.y, area.width, area.height}, least.width, least.height};
}

// The window's place as the player left it, unless it is fullscreen or maximised (the next
// run opens as a window of its own size again).
void keepPlacement(SDL_Window* window, const std::string& folder) {
    if (folder.empty() || !window) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
    WindowArea area;
    SDL_GetWindowPosition(window, &area.x, &area.y);
    SDL_GetWindowSize(window, &area.width, &area.height);
    const std::string problem = rememberWindow(folder, area);
    if (!problem.empty())
        std::fprintf(stderr, "morsela: %s; the next run opens at the size that fits the screen\n", problem.c_str());
}

int runWindow(CommandLine& cl) {
    engine::Screen screen;
    engine::ScreenDesc desc;
    desc.width = cl.width;
    desc.height = cl.height;
    desc.fullscreen = cl.fullscreen;
    desc.vsync = true;
    const std::string placeFolder = placementFolder(cl);
    desc.place = [&cl, &placeFolder](const std::vector<engine::ScreenArea>& usable) {
        return placeWindow(cl, placeFolder, usable);
    };
    engine::RuntimeOptions options = cl.runtime;
    options.silentAudio = false;  // a sound device if there is one; the audio engine says when not
    options.soundDevice = engine::makeOpenAlBackend;
    options.openLinks = true;
    if (!cl.adsChosen) options.ads = "interactive";  // ads wait for the player to close them
    if (!cl.recordPath.empty() && options.dataDir.empty()) {
        options.dataDir = Recording::freshDataFolder();  // a start anyone can replay
        if (options.dataDir.empty()) {
            std::fprintf(stderr, "morsela: --record: no fresh save data folder can be made under /tmp\n");
            return 1;
        }
    }
    // The game starts (settings, texts, the sound device, the first scene) on a thread of its
    // own as soon as SDL's video has started, while this thread makes the window, its context
    // and the presenter: neither side needs the other. Not before: SDL switches the locale while
    // its video starts, and the start parses numbers. The inspector must be there before the
    // start, so that run starts after it, below.
    InspectorSlot inspector;  // made before the start, so its trace tail begins with the run
    std::unique_ptr<engine::Runtime> made;
    QaReport report;
    bool started = false;
    // The game's first frame needs nothing of the window either (no pointer has come yet), so
    // the start runs it too, beside the presenter's making, and the first display frame only
    // draws it. It waits until the window is there: a game dropped for a window that failed
    // has played nothing into the save data. A recording watches every frame's input from the
    // first, so there the window's loop runs it.
    const bool firstFrameAtStart = !cl.inspect && cl.recordPath.empty();
    std::promise<bool> windowOpened;
    std::future<bool> windowKnown = windowOpened.get_future();
    auto start = [&] {
        made = std::make_unique<engine::Runtime>(options);
        started = startGame(*made, cl, report);
        if (started && firstFrameAtStart && windowKnown.get()) runGameFrames(*made, 1);
    };
    std::thread starter;
    // The UI atlases are read on a thread of their own from the same moment, while the window
    // and its context are made. Not sooner: SDL's video start is single-threaded work (its
    // keyboard tables are read a character at a time), and a second thread alive makes every
    // such C library call take its lock.
    engine::Presenter presenter;
    desc.videoStarted = [&] {
        presenter.prepare();
        if (!cl.inspect) starter = std::thread(start);
    };
    std::string problem;
    if (!screen.open(desc)) problem = screen.error();
    windowOpened.set_value(problem.empty());
    if (problem.empty() && !presenter.create()) problem = presenter.error();
    if (starter.joinable()) starter.join();
    engine::releaseFreedMemory();  // the start's transient memory, before the first frame's peak
    if (!problem.empty()) {
        // A game started beside a window that failed is dropped; the demo starts its own (and
        // writes its trace and report afresh).
        report.close();
        made.reset();
        presenter.destroy();
        screen.close();
        if (!cl.recordPath.empty()) {
            std::fprintf(stderr, "morsela: no window can be opened (%s), so there is nothing to --record\n", problem.c_str());
            return 1;
        }
        std::fprintf(stderr, "morsela: no window can be opened (%s); running headless with the autoplay demo\n",
                     problem.c_str());
        return runDemo(cl);
    }
    if (cl.inspect && !inspector.open(screen.window())) return 1;
    if (!made) start();
    if (!started) return 1;
    engine::Runtime& runtime = *made;
    Recording recording;
    if (!cl.recordPath.empty()) {
        const std::string refused = recording.open(cl.recordPath, cl, options, runtime);
        if (!refused.empty()) {
            std::fprintf(stderr, "morsela: --record: %s\n", refused.c_str());
            return 1;
        }
        std::fprintf(stderr, "morsela: recording the input into %s (save data %s)\n", cl.recordPath.c_str(),
                     options.dataDir.c_str());
    }

    WindowInput input(screen.window(), screen, runtime, inspector.gameAreaFunction());
    // The game runs fixed 1/60 s frames on the real clock; the window draws once per display
    // frame (vsync, or --fps without it) after the game frames that fell due in it.
    engine::FrameClock clock;
    AutoplayGuard guard(cl, report);
    const auto afterFrame = [&] {
        presenter.update(runtime);
        guard.afterFrame(runtime);
    };
    if (firstFrameAtStart) afterFrame();
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    // The first picture shown is of the game's first frame, not of a scene that has not run
    // yet: that frame has run at the start, or the clock starts one game frame in, so that the
    // first display frame runs it. A run that ends after one frame still draws it once.
    Uint64 last = SDL_GetPerformanceCounter();
    if (!firstFrameAtStart) last -= Uint64(double(engine::FrameClock::kGameFrame) * ticksPerSecond);
    bool readingAhead = false;
    for (bool first = true; first || !runtime.quitRequested(); first = false) {
        SDL_Event event;
        // Out of focus: sleep until something happens rather than spin. (Paused by the pause
        // panel or a fullscreen ad the frames still run, for the pointer and the ad's countdown.)
        const bool away = runtime.pausedFor(engine::PauseReason::focus);
        if (away && SDL_WaitEventTimeout(&event, 250) && !inspector.handle(event, runtime)) input.handle(event);
        while (SDL_PollEvent(&event))
            if (!inspector.handle(event, runtime)) input.handle(event);

        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = double(now - last) / ticksPerSecond;
        last = now;
        if (away) clock.reset();  // the time away is not played
        else runGameFrames(runtime, inspector.gameFrames(clock, dt), afterFrame);
        // Paused but in sight, the frozen frame is still drawn, so a window uncovered or
        // resized while out of focus shows the game rather than what lay over it.
        if (input.minimised()) continue;
        screen.beginFrame();
        int w = 0, h = 0;
        SDL_GetWindowSize(screen.window(), &w, &h);
        inspector.draw(presenter, runtime, screen.drawableSize(), {w, h});
        screen.present();
        // Not sooner: nothing of it is alive at the first present. Nor for a run that ends here,
        // whose close would only wait for reads nobody uses.
        if (!readingAhead && !runtime.quitRequested()) {
            readLevelsAhead(runtime);
            readingAhead = true;
        }
        // Without vsync, keep to the frame rate asked for instead of heating the machine.
        if (SDL_GL_GetSwapInterval() == 0) {
            const double spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
            const double budget = 1.0 / double(cl.fps);
            if (spent < budget) SDL_Delay(Uint32((budget - spent) * 1000.0));
        }
    }
    keepPlacement(screen.window(), placeFolder);
    recording.close(runtime);
    runtime.finish();
    report.close();
    // Closing down, the game (its settings database's last checkpoint waits on the disk) and
    // the window (the GL driver's threads and libraries) share nothing, so they go side by side.
    // The inspector goes first: it draws with the window's context and hears the game's trace.
    inspector.close();
    std::thread closer([&made] { made.reset(); });
    presenter.destroy();
    screen.close();
    closer.join();
    return guard.exitStatus();
}

}  // namespace morsela
