/*
 * Puts a GpuContext behind Screen, so callers can draw to a window or an offscreen framebuffer
 * without including GL. open() copies the description across, creates the context and, when a
 * placement callback is given, positions the still hidden window before showing it. The context
 * pointer is what the other calls test: while it is null they do nothing or return null, zero,
 * false or an empty list.
 */
#include "platform/present/Present.h"

#include <SDL.h>

#include "platform/render/Render.h"

namespace engine {

namespace {

void place(SDL_Window* window, const std::function<WindowPlace(const std::vector<ScreenArea>&)>& where) {
    std::vector<ScreenArea> usable;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        // A display whose bounds SDL cannot give is skipped, so the callback must cope with an
        // empty list.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) usable.push_back({r.x, r.y, r.w, r.h});
    }
    const WindowPlace p = where(usable);
    if (p.minWidth > 0 && p.minHeight > 0) SDL_SetWindowMinimumSize(window, p.minWidth, p.minHeight);
    SDL_SetWindowSize(window, p.area.width, p.area.height);
    SDL_SetWindowPosition(window, p.area.x, p.area.y);
    SDL_ShowWindow(window);
}

}  // namespace

Screen::Screen() = default;
Screen::~Screen() { close(); }

bool Screen::open(const ScreenDesc& desc) {
    close();
    auto context = std::make_unique<GpuContext>();
    GpuContextDesc d;
    d.mode = desc.offscreen ? GpuMode::Offscreen : GpuMode::Window;
    d.width = desc.width;
    d.height = desc.height;
    d.title = desc.title;
    d.samples = desc.samples;
    d.vsync = desc.vsync;
    d.fullscreen = desc.fullscreen;
    d.hidden = !desc.offscreen && desc.place;
    d.videoStarted = desc.videoStarted;
    // The context stays local until it works. As close() has already run, a failure leaves the
    // screen closed, with the reason in error().
    if (!context->create(d)) {
        failure = context->error();
        return false;
    }
    if (d.hidden) place(context->window(), desc.place);
    gpu = std::move(context);
    failure.clear();
    return true;
}

void Screen::close() { gpu.reset(); }
bool Screen::isOpen() const { return gpu != nullptr; }
const std::string& Screen::error() const { return failure; }
SDL_Window* Screen::window() const { return gpu ? gpu->window() : nullptr; }
glm::ivec2 Screen::drawableSize() const { return gpu ? gpu->drawableSize() : glm::ivec2(0); }
void Screen::resize(int width, int height) {
    if (gpu) gpu->resize(width, height);
}
void Screen::setFullscreen(bool on) {
    if (gpu) gpu->setFullscreen(on);
}
bool Screen::isFullscreen() const { return gpu && gpu->isFullscreen(); }
void Screen::beginFrame() {
    if (gpu) gpu->beginFrame();
}
void Screen::present() {
    if (gpu) gpu->present();
}
std::vector<std::uint8_t> Screen::readPixels() const { return gpu ? gpu->readPixels() : std::vector<std::uint8_t>{}; }

bool Screen::savePng(const std::string& path) const {
    if (!gpu) return false;
    const glm::ivec2 size = gpu->drawableSize();
    // Rows are drawable pixels, so the size must come from the drawable, not the window.
    return engine::savePng(path, gpu->readPixels(), size.x, size.y);
}

}  // namespace engine
