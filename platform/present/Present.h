// Present: draws the running game. Each frame it turns a Runtime's World into pixels: the scene
// background, the lit meshes seen by the main camera, particle bursts, the UI canvases, and the
// ad layer on top, letterboxed as a 9:16 view into a drawable of any size.
//
//   engine::Screen screen;                           // a window, or offscreen (no X needed)
//   if (!screen.open({.offscreen = true})) { log(screen.error()); ... }
//   engine::Presenter presenter;
//   if (!presenter.create()) { log(presenter.error()); ... }   // needs a current GL context
//   every frame:
//     runtime.frame(dt);
//     presenter.update(runtime);                     // every frame, drawn or not
//     screen.beginFrame();
//     presenter.draw(runtime, screen.drawableSize());
//     screen.savePng("shot.png");                    // when wanted, before present()
//     screen.present();
//
// What is drawn, from the world:
//   MeshRenderer      one mesh per material slot (the first casts the contact shadow), its
//                     DeformableMesh weight mixed in; transparent colours are sorted by the renderer
//   ParticleEffect    a new burst each time `plays` changes, kept per entity while it is active;
//                     world bursts start at the entity (scaled by its largest scale), screen-space
//                     ones at the centre of its UI rect, sized by the rect's longer side (600 when
//                     it has none), and are drawn over the UI
//   UIImage/TextLabel in layout order; outlined images get a darker rim and a soft drop shadow,
//                     labels are bold white-on-dark-rim by default, wrap at spaces onto at most
//                     their `lines` and only then shrink to fit their rect (layOutTexts, at the
//                     end, tells how each text fits, for checks of a layout)
//   UIButton          a held button squashes to its pressedScale and springs back
//   AdMediation       the banner strip and the fullscreen interstitial / rewarded overlays with
//                     their network, countdown and close button
// Particle motion and the button springs follow the world's clock, so update() belongs in every
// frame even when only some frames are drawn (screenshots); a paused runtime freezes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"

struct SDL_Window;

namespace engine {

class Runtime;
class GpuContext;
struct UiLayout;

// A rectangle of the desktop in its screen units (SDL's window coordinates).
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};
// Where a window opens and the smallest size the player may shrink it to.
struct WindowPlace {
    ScreenArea area;
    int minWidth = 0, minHeight = 0;
};

// Where frames go: render's GpuContext behind a small header, so the app includes no GL.
struct ScreenDesc {
    bool offscreen = false;  // a framebuffer with no window (SDL's offscreen driver, EGL)
    int width = 540;         // window size in screen units, or the framebuffer in pixels
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    int samples = 4;  // MSAA, where available
    std::string title = "Morsela";
    // Window only: where it opens, given each display's usable area (the desktop less its
    // panels; the primary display first). Unset: width × height, centred. The window is shown
    // once placed, so it never appears at one place and jumps to another.
    std::function<WindowPlace(const std::vector<ScreenArea>& usable)> place = nullptr;
    // Window only: called on this thread once SDL's video has started (and has done switching
    // the locale), before the window and its context are made: work for another thread begins here.
    std::function<void()> videoStarted = nullptr;
};

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool open(const ScreenDesc& desc);  // false with error() when no GL context can be had
    void close();
    bool isOpen() const;
    const std::string& error() const;

    SDL_Window* window() const;          // for events; an offscreen screen has a hidden one
    glm::ivec2 drawableSize() const;     // pixels (more than the window's size on high-DPI)
    void resize(int width, int height);  // offscreen only
    void setFullscreen(bool on);         // window only
    bool isFullscreen() const;
    void beginFrame();
    void present();
    // The frame drawn so far as RGBA8 rows, top row first; call before present().
    std::vector<std::uint8_t> readPixels() const;
    bool savePng(const std::string& path) const;

private:
    std::unique_ptr<GpuContext> gpu;
    std::string failure;
};

struct PresentStats {
    int meshDraws = 0;        // of the last drawn frame
    int particleSprites = 0;  // world and screen-space
    int uiItems = 0;          // images, labels and ad pieces
    int particleSystems = 0;  // bursts kept alive
};

class Presenter {
public:
    Presenter();
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Starts reading the UI atlases on a thread of its own. No GL context is needed, so a
    // backend calls it before making its context, and create() finds them read. Optional.
    void prepare();
    // Builds the renderers and the UI atlases; false (with error()) when GL refuses.
    bool create();
    void destroy();
    bool isCreated() const;
    const std::string& error() const;

    // Follows the world's clock since the last call: starts new bursts, moves particles, springs
    // pressed buttons. Once after every Runtime::frame.
    void update(Runtime& runtime);
    // Draws the runtime's current state into the bound framebuffer of `drawable` pixels.
    void draw(Runtime& runtime, glm::ivec2 drawable);
    PresentStats stats() const;

    struct State;

private:
    std::unique_ptr<State> state;
    std::unique_ptr<State> preparing;  // from prepare() until create() takes it
    std::string failure;
};

// ---- Texts as a frame lays them out, for checking a layout without drawing -------------------

struct LaidOutText {
    std::string text;
    EntityId entity;                        // the label's entity; none for the ad layer's texts
    glm::vec2 min{0.0f}, size{0.0f};        // its box, view pixels from the view's bottom-left
    float designSize = 0.0f;                // pixels
    float drawnSize = 0.0f;                 // less than designSize when it had to shrink
    int designLines = 1;                    // the most it may wrap to
    int lines = 0;                          // what it takes as drawn
    bool fitsAsDesigned = false;            // fits its box on its design lines at designSize
    glm::vec2 inkMin{0.0f}, inkSize{0.0f};  // where its glyphs' ink lies (the outline reaches further)
    std::vector<glm::vec4> glyphs;          // each glyph's ink: x, y, width, height
};

// Every label of the runtime's UI and every text of its ad layer, as a frame drawn into a
// 9:16 view `viewWidth` pixels wide would lay them out (button squashes aside).
std::vector<LaidOutText> layOutTexts(Runtime& runtime, float viewWidth);
// The same for another layout of the runtime's world (one made with everything shown, say).
std::vector<LaidOutText> layOutTexts(Runtime& runtime, float viewWidth, const UiLayout& layout);

}  // namespace engine
