// The browser: the game on the page's canvas (#canvas, see web/shell.html) through emscripten's
// HTML5 API. WebGL 2 draws, OpenAL runs on Web Audio (resumed by the first tap, as browsers
// require), mouse and the first finger of a touch steer the pointer as in the window.
//
// requestAnimationFrame gives the display's rate; the game consumes that time in fixed 1/60 s
// frames through an accumulator, so its rules, tweens and a scripted run are the same as in
// every other backend. A hidden page (another tab, a phone's lock) pauses the game and the time
// away is not played. The canvas fills the viewport at devicePixelRatio and the 9:16 view is
// letterboxed inside it. Trace lines go to stdout, where the page keeps them (Module.print).
//
// Sections: the page's state | input | the language | the frame | start
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BackendRuns.h"
#include "platform/audio/AudioBackend.h"
#include "platform/present/Present.h"
#include "platform/render/Gl.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"

namespace morsela {

namespace {

constexpr double kGameFrame = 1.0 / 60.0;
// Seconds the rAF timestamps may fall short of a whole game frame by and still get one: a 60 Hz
// display's callbacks jitter around 16.7 ms, and without this slack every so often one would
// play no frame and the next two.
constexpr double kFrameSlack = 0.002;
// A stalled page (a long GC, the debugger) catches up at most this many frames, then drops the
// rest, so physics and tweens never leap.
constexpr int kMostFramesPerCallback = 4;
const char* const kCanvas = "#canvas";
// Canvas pixels per CSS pixel at most: a 3x phone would draw 2.3 times the pixels of 2x for a
// difference few can see, at the cost of its frame rate and battery.
constexpr double kMostPixelRatio = 2.0;

// ---------------------------------------------------------------------------------------------
// The page's state

struct WebGame {
    std::unique_ptr<engine::Runtime> runtime;
    engine::Presenter presenter;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    glm::ivec2 drawable{1, 1};  // canvas pixels
    glm::vec2 cssSize{1, 1};    // canvas CSS pixels, what pointer events are measured in
    double lastTime = -1.0;     // ms of the last rAF; < 0 after a pause
    double accumulator = 0.0;   // game seconds not yet played
    bool mouseHeld = false;
    bool fingerDown = false;
    long finger = 0;
    bool drewFirstFrame = false;
    std::string shownLanguage;  // what <html lang> says
    // Frame cost, for the page (Module.frameStats): the work of one callback, ms.
    double costSum = 0.0, costMax = 0.0;
    int costCount = 0;
};

WebGame* game = nullptr;  // lives until the page goes: the browser owns the loop

// Follows the canvas's CSS size and the device pixel ratio, so the view stays sharp on a
// high-DPI phone and after a rotation or a resize.
void fitCanvas(WebGame& g) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMostPixelRatio);
    g.cssSize = {float(std::max(cssW, 1.0)), float(std::max(cssH, 1.0))};
    const glm::ivec2 wanted{std::max(1, int(std::lround(cssW * ratio))), std::max(1, int(std::lround(cssH * ratio)))};
    if (wanted != g.drawable) {
        emscripten_set_canvas_element_size(kCanvas, wanted.x, wanted.y);
        g.drawable = wanted;
    }
}

// ---------------------------------------------------------------------------------------------
// Input

// CSS pixels from the canvas's top-left corner to reference units (y up) through the letterbox.
glm::vec2 toReference(const WebGame& g, double x, double y) {
    const glm::vec2 scale = glm::vec2(g.drawable) / g.cssSize;
    const glm::vec2 pixel{float(x) * scale.x, float(g.drawable.y) - float(y) * scale.y};
    return engine::Letterbox::fit(g.drawable.x, g.drawable.y).toReference(pixel);
}

// The Web Audio context starts suspended until a gesture; emscripten resumes it on a press, and
// a release resumes it too, which is the gesture some phone browsers insist on.
void resumeSound() {
    // EM_JS and EM_ASM hold JavaScript: kept from the formatter, which would make !== into != =
    // clang-format off
    EM_ASM({
        if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'suspended')
            AL.currentCtx.audioCtx.resume();
    });
    // clang-format on
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebGame& g = *game;
    if (g.fingerDown) return EM_TRUE;  // the touch steers; a mouse moved meanwhile does not
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && !g.mouseHeld) return EM_FALSE;  // pressed elsewhere
        g.mouseHeld = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (!g.mouseHeld) resumeSound();
    }
    g.runtime->pointerFromDevice(toReference(g, e->targetX, e->targetY), g.mouseHeld);
    return EM_TRUE;
}

// Window-wide: a release outside the canvas still lets go, measured against the canvas.
EM_BOOL onWindowMouseUp(int type, const EmscriptenMouseEvent* e, void* data) {
    if (!game->mouseHeld) return EM_FALSE;
    return onMouse(type, e, data);
}

// One finger steers the pointer: the first down, until it lifts. Handled touches are not turned
// into mouse events or scrolls by the browser (the callbacks' true prevents that).
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebGame& g = *game;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (g.fingerDown) continue;
            g.fingerDown = true;
            g.finger = t.identifier;
        } else if (!g.fingerDown || t.identifier != g.finger) {
            continue;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
            g.fingerDown = false;
            resumeSound();
        }
        g.runtime->pointerFromDevice(toReference(g, t.targetX, t.targetY), g.fingerDown);
    }
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WebGame& g = *game;
    const bool hidden = e->hidden != 0;
    if (hidden && (g.mouseHeld || g.fingerDown)) {
        // A pointer held as the page went away never comes up here: let go of it now.
        g.mouseHeld = g.fingerDown = false;
        g.runtime->pointerFromDevice(g.runtime->pointer().position, false);
    }
    g.runtime->setPaused(engine::PauseReason::focus, hidden);
    g.lastTime = -1.0;  // the time away is not played
    return EM_FALSE;
}

void listen() {
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onWindowMouseUp);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
}

// ---------------------------------------------------------------------------------------------
// The language

// navigator.languages (tags such as "pt-BR", best first), or navigator.language where a browser
// has only that.
std::vector<std::string> browserLanguages() {
    const char* joined = emscripten_run_script_string(
        "(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || '']).join(' ')");
    std::vector<std::string> tags;
    std::string tag;
    for (const char* c = joined;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!tag.empty()) tags.push_back(tag);
            tag.clear();
            if (*c == '\0') break;
        } else {
            tag += *c;
        }
    }
    return tags;
}

// clang-format off
EM_JS(void, showLanguage, (const char* code), {
    document.documentElement.lang = UTF8ToString(code);
});
// clang-format on

// The page says which language the game speaks (<html lang>), for screen readers and the
// browser's own translate offer, and follows a change in the settings panel.
void publishLanguage(WebGame& g) {
    const std::string& code = g.runtime->strings().language();
    if (code == g.shownLanguage) return;
    g.shownLanguage = code;
    showLanguage(code.c_str());
}

// ---------------------------------------------------------------------------------------------
// The frame

// clang-format off
EM_JS(void, publishFrameStats, (double averageMs, double longestMs, const char* scene), {
    Module.frameStats = {averageMs: averageMs, longestMs: longestMs, scene: UTF8ToString(scene)};
});
// clang-format on

void reportFrameCost(WebGame& g, double ms) {
    g.costSum += ms;
    g.costMax = std::max(g.costMax, ms);
    if (++g.costCount < 60) return;
    publishFrameStats(g.costSum / g.costCount, g.costMax, g.runtime->world().currentScene().c_str());
    g.costSum = g.costMax = 0.0;
    g.costCount = 0;
}

EM_BOOL onAnimationFrame(double now, void*) {
    WebGame& g = *game;
    engine::Runtime& runtime = *g.runtime;
    if (runtime.quitRequested()) {
        runtime.finish();
        // clang-format off
        EM_ASM({ if (Module.onQuit) Module.onQuit(); });
        // clang-format on
        return EM_FALSE;
    }
    if (runtime.pausedFor(engine::PauseReason::focus)) return EM_TRUE;
    const double started = emscripten_get_now();
    if (g.lastTime >= 0.0) g.accumulator += (now - g.lastTime) / 1000.0;
    else if (!g.drewFirstFrame) g.accumulator = kGameFrame;  // the first callback plays one frame
    g.lastTime = now;

    int frames = 0;
    while (g.accumulator >= kGameFrame - kFrameSlack && frames < kMostFramesPerCallback && !runtime.quitRequested()) {
        runtime.frame(float(kGameFrame));
        g.presenter.update(runtime);
        g.accumulator -= kGameFrame;
        ++frames;
    }
    if (frames == kMostFramesPerCallback) g.accumulator = std::min(g.accumulator, kGameFrame);
    if (frames == 0) return EM_TRUE;  // a faster display: nothing new to draw

    fitCanvas(g);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, g.drawable.x, g.drawable.y);
    g.presenter.draw(runtime, g.drawable);
    publishLanguage(g);
    if (!g.drewFirstFrame) {
        g.drewFirstFrame = true;
        // clang-format off
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
        // clang-format on
    }
    reportFrameCost(g, emscripten_get_now() - started);
    return EM_TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the page may ask (Module.locate and Module.gameTime in web/shell.html): where a script
// TARGET is on the canvas, so a browser test taps it with real touch events as a player would,
// and the game clock, so it holds for game seconds rather than guessing from the wall clock.

extern "C" EMSCRIPTEN_KEEPALIVE const char* morsela_locate(const char* target) {
    static std::string answer;
    answer.clear();
    if (!game || !game->runtime) return answer.c_str();
    const std::optional<glm::vec2> at = game->runtime->locate(target);
    if (!at) return answer.c_str();
    const WebGame& g = *game;
    const glm::vec2 pixel = engine::Letterbox::fit(g.drawable.x, g.drawable.y).toWindow(*at);
    const glm::vec2 css = glm::vec2(pixel.x, float(g.drawable.y) - pixel.y) * g.cssSize / glm::vec2(g.drawable);
    answer = std::to_string(css.x) + " " + std::to_string(css.y);
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE double morsela_game_time() {
    return game && game->runtime ? game->runtime->world().time : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Start

int runWeb(CommandLine& cl) {
    game = new WebGame();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_TRUE;
    game->gl = emscripten_webgl_create_context(kCanvas, &attributes);
    if (game->gl <= 0 || emscripten_webgl_make_context_current(game->gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "morsela: this browser gives the page no WebGL 2\n");
        // clang-format off
        EM_ASM({ if (Module.onNoWebGL) Module.onNoWebGL(); });
        // clang-format on
        return 1;
    }
    fitCanvas(*game);
    // Marks on the page's performance timeline (the first-frame bench reads them): the GL
    // context, the presenter's shaders and textures, and the runtime's start.
    // clang-format off
    EM_ASM({ performance.mark('morsela-context'); });
    // clang-format on
    if (!game->presenter.create()) {
        std::fprintf(stderr, "morsela: drawing cannot start: %s\n", game->presenter.error().c_str());
        return 1;
    }

    engine::RuntimeOptions options = cl.runtime;
    // The browser's languages, best first, rather than the locale emscripten makes up from the
    // first of them: a player who reads Dutch, then German, gets German.
    options.systemLanguages = browserLanguages();
    options.tracePath = "-";  // the page keeps every line (web/shell.html)
    options.silentAudio = false;
    options.soundDevice = engine::makeOpenAlBackend;
    options.openLinks = true;
    if (!cl.adsChosen) options.ads = "interactive";  // ads wait for the player to close them
    game->runtime = std::make_unique<engine::Runtime>(options);
    // clang-format off
    EM_ASM({ performance.mark('morsela-presenter'); });
    // clang-format on
    if (!game->runtime->start()) return 1;
    // clang-format off
    EM_ASM({ performance.mark('morsela-started'); });
    // clang-format on

    listen();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    // main returns; the page keeps the module alive and the loop running (-s EXIT_RUNTIME=0).
    return 0;
}

}  // namespace morsela
