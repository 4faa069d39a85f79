// GpuContext: an SDL window with a GL context, or a hidden context rendering into framebuffer
// objects. Offscreen uses SDL's "offscreen" video driver (EGL, no X server), so tests and
// screenshot runs draw with the same GL code as the game window.
//
// Multisampling lives in our own framebuffers, never in the window's: a window asking the
// system for it costs a software rasterizer a sixth of a second and 30 MiB before the first
// frame. On a GPU, frames draw into a multisampled framebuffer resolved into the window at
// present; a software rasterizer (llvmpipe and its kin, which can only take 4x at twice the
// cost of a frame) draws single-sampled, and the renderer smooths edges with a filter instead.
// MORSELA_SAMPLES=N (0 to 16) overrides that choice on any renderer, which is how the GPU's
// way is tried on a machine without one.
//
// Sections: context creation | offscreen framebuffers | frames and readback | PNG
#include "platform/render/Render.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

struct GpuContext::State {
    GpuMode mode = GpuMode::Window;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    int samples = 0;
    bool gles = false;
    bool software = false;  // the rasterizer runs on the CPU
    bool fullscreen = false;
    // Offscreen: frames draw into `drawFbo` (multisampled when samples > 0) and are resolved
    // into `resolveFbo` for readback; without MSAA the two are the same framebuffer.
    glm::ivec2 size{0};
    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
};

namespace {

const std::string kNotCreated = "the GPU context has not been created";

void setContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

// Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader, Microsoft's WARP-backed GL.
bool isSoftwareRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

void deleteFramebuffers(GpuContext::State* s);

// The samples MORSELA_SAMPLES asks for, or `chosen` when it is unset or not a count we take.
int samplesFromEnvironment(int chosen) {
    const char* value = std::getenv("MORSELA_SAMPLES");
    if (!value) return chosen;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (!std::isdigit(static_cast<unsigned char>(*value)) || *end != '\0' || n < 0 || n > 16) {
        std::fprintf(stderr, "render: MORSELA_SAMPLES=\"%s\" is not a sample count from 0 to 16; it is ignored\n", value);
        return chosen;
    }
    return int(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Offscreen framebuffers

namespace {

// The frame's framebuffer (multisampled when samples > 0) and, offscreen, the single-sampled
// one it resolves into for readback; a window resolves into its own back buffer instead.
bool makeFramebuffers(GpuContext::State* s, int width, int height, int wantedSamples, std::string* error) {
    const bool offscreen = s->mode == GpuMode::Offscreen;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = std::min(wantedSamples, int(maxSamples));
    if (samples < 2) samples = 0;

    auto makeTarget = [&](int sampleCount, GLuint* fbo, GLuint* color, GLuint* depth) {
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glGenRenderbuffers(1, color);
        glBindRenderbuffer(GL_RENDERBUFFER, *color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *color);
        if (depth) {
            glGenRenderbuffers(1, depth);
            glBindRenderbuffer(GL_RENDERBUFFER, *depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };

    bool ok = makeTarget(samples, &s->drawFbo, &s->drawColor, &s->drawDepth);
    if (!ok && samples > 0) {  // multisampled storage refused: carry on without MSAA
        deleteFramebuffers(s);
        samples = 0;
        ok = makeTarget(0, &s->drawFbo, &s->drawColor, &s->drawDepth);
    }
    if (ok && samples > 0 && offscreen) {
        ok = makeTarget(0, &s->resolveFbo, &s->resolveColor, nullptr);
    } else if (ok) {
        s->resolveFbo = offscreen ? s->drawFbo : 0;
    }
    if (!ok) {
        deleteFramebuffers(s);
        *error = "the offscreen framebuffer is incomplete";
        return false;
    }
    s->samples = samples;
    s->size = {width, height};
    glBindFramebuffer(GL_FRAMEBUFFER, s->drawFbo);
    return true;
}

void deleteFramebuffers(GpuContext::State* s) {
    if (s->resolveFbo && s->resolveFbo != s->drawFbo) glDeleteFramebuffers(1, &s->resolveFbo);
    if (s->drawFbo) glDeleteFramebuffers(1, &s->drawFbo);
    const GLuint buffers[] = {s->drawColor, s->drawDepth, s->resolveColor};
    for (GLuint buffer : buffers)
        if (buffer) glDeleteRenderbuffers(1, &buffer);
    s->drawFbo = s->drawColor = s->drawDepth = s->resolveFbo = s->resolveColor = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Context creation

GpuContext::GpuContext() = default;
GpuContext::~GpuContext() { destroy(); }

bool GpuContext::create(const GpuContextDesc& desc) {
    assert(desc.width > 0 && desc.height > 0 && "GpuContextDesc needs a positive size");
    destroy();
    auto s = std::make_unique<State>();
    s->mode = desc.mode;
    const bool offscreen = desc.mode == GpuMode::Offscreen;

    auto fail = [&](const std::string& why) {
        failure = why;
        if (s->gl) SDL_GL_DeleteContext(s->gl);
        if (s->window) SDL_DestroyWindow(s->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    };

    // The driver can only be chosen by the first user of the video subsystem; when someone has
    // started it already, an offscreen context makes do with a hidden window of that driver.
    // A window with no desktop session can only go to the console (KMS); asking for that alone
    // keeps the Wayland client library from complaining on stderr about a session it cannot find.
    const bool chooseDriver = !SDL_WasInit(SDL_INIT_VIDEO);
    const bool noDesktop = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
    if (chooseDriver && offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (chooseDriver && !offscreen && noDesktop) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "KMSDRM", SDL_HINT_OVERRIDE);
    const int initResult = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (chooseDriver) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    if (initResult != 0) {
        failure = !offscreen && noDesktop ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, and no console KMS"
                                          : std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that draw where nobody sees; a window there is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!offscreen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failure = "no display: SDL's only video driver here is \"" + driver + "\"";
        return false;
    }
    if (!offscreen && desc.videoStarted) desc.videoStarted();

    // Desktop GL 3.3 core first, GLES 3.0 where that is all there is.
    std::string lastError;
    for (bool gles : {false, true}) {
        setContextAttributes(gles);
        Uint32 flags = SDL_WINDOW_OPENGL;
        if (offscreen) {
            flags |= SDL_WINDOW_HIDDEN;
        } else {
            flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
        }
        const int w = offscreen ? 16 : desc.width, h = offscreen ? 16 : desc.height;
        s->window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (s->window) s->gl = SDL_GL_CreateContext(s->window);
        if (s->gl) {
            s->gles = gles;
            break;
        }
        lastError = SDL_GetError();
        if (s->window) SDL_DestroyWindow(s->window);
        s->window = nullptr;
    }
    if (!s->gl) return fail("no OpenGL 3.3 or GLES 3.0 context: " + lastError);
    SDL_GL_MakeCurrent(s->window, s->gl);

    s->software = isSoftwareRenderer();
    const int wantedSamples = samplesFromEnvironment(s->software ? 0 : std::max(0, desc.samples));
    if (offscreen) {
        std::string why;
        if (!makeFramebuffers(s.get(), desc.width, desc.height, wantedSamples, &why)) return fail(why);
        SDL_GL_SetSwapInterval(0);
    } else {
        glm::ivec2 size;
        SDL_GL_GetDrawableSize(s->window, &size.x, &size.y);
        std::string why;
        // Without a multisampled framebuffer of our own the window's is drawn into directly.
        if (wantedSamples > 0 && !makeFramebuffers(s.get(), std::max(size.x, 1), std::max(size.y, 1), wantedSamples, &why))
            std::fprintf(stderr, "render: no multisampling in the window: %s\n", why.c_str());
        if (s->samples == 0) deleteFramebuffers(s.get());
        s->fullscreen = desc.fullscreen;
        if (desc.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive first
        if (!desc.vsync) SDL_GL_SetSwapInterval(0);
    }
    state = std::move(s);
    failure.clear();
    return true;
}

void GpuContext::destroy() {
    if (!state) return;
    if (state->gl) {
        SDL_GL_MakeCurrent(state->window, state->gl);
        deleteFramebuffers(state.get());
        SDL_GL_DeleteContext(state->gl);
    }
    if (state->window) SDL_DestroyWindow(state->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.reset();
}

bool GpuContext::isCreated() const { return state != nullptr; }
const std::string& GpuContext::error() const { return state || !failure.empty() ? failure : kNotCreated; }
GpuMode GpuContext::mode() const { return state ? state->mode : GpuMode::Window; }
int GpuContext::samples() const { return state ? state->samples : 0; }
SDL_Window* GpuContext::window() const { return state ? state->window : nullptr; }

glm::ivec2 GpuContext::drawableSize() const {
    if (!state) return {0, 0};
    if (state->mode == GpuMode::Offscreen) return state->size;
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(state->window, &size.x, &size.y);
    return size;
}

void GpuContext::resize(int width, int height) {
    assert(state && "resize needs a created GpuContext");
    assert(width > 0 && height > 0 && "resize needs a positive size");
    if (state->mode != GpuMode::Offscreen || state->size == glm::ivec2(width, height)) return;
    const int wanted = std::max(state->samples, 0);
    deleteFramebuffers(state.get());
    if (!makeFramebuffers(state.get(), width, height, wanted, &failure)) {
        std::fprintf(stderr, "render: offscreen resize to %dx%d failed: %s\n", width, height, failure.c_str());
    }
}

void GpuContext::setFullscreen(bool on) {
    if (!state || state->mode != GpuMode::Window || state->fullscreen == on) return;
    if (SDL_SetWindowFullscreen(state->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        state->fullscreen = on;
    } else {
        std::fprintf(stderr, "render: fullscreen toggle refused: %s\n", SDL_GetError());
    }
}

bool GpuContext::isFullscreen() const { return state && state->fullscreen; }

// ---------------------------------------------------------------------------------------------
// Frames and readback

namespace {

// A window's multisampled frame goes into the window's back buffer.
void resolveIntoWindow(GpuContext::State* s) {
    if (s->mode != GpuMode::Window || !s->drawFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s->size.x, s->size.y, 0, 0, s->size.x, s->size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

bool GpuContext::isSoftware() const { return state && state->software; }

void GpuContext::beginFrame() {
    assert(state && "beginFrame needs a created GpuContext");
    const glm::ivec2 size = drawableSize();
    // A window's own multisampled framebuffer follows the window's size.
    if (state->mode == GpuMode::Window && state->drawFbo && state->size != size && size.x > 0 && size.y > 0) {
        const int samples = state->samples;
        deleteFramebuffers(state.get());
        std::string why;
        if (!makeFramebuffers(state.get(), size.x, size.y, samples, &why) || state->samples == 0) {
            deleteFramebuffers(state.get());
            state->samples = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, state->drawFbo);
    glViewport(0, 0, size.x, size.y);
}

void GpuContext::present() {
    assert(state && "present needs a created GpuContext");
    if (state->mode == GpuMode::Window) {
        resolveIntoWindow(state.get());
        SDL_GL_SwapWindow(state->window);
    } else {
        glFlush();
    }
}

std::vector<std::uint8_t> GpuContext::readPixels() const {
    assert(state && "readPixels needs a created GpuContext");
    const glm::ivec2 size = drawableSize();
    std::vector<std::uint8_t> pixels(std::size_t(size.x) * std::size_t(size.y) * 4);
    if (size.x <= 0 || size.y <= 0) return pixels;

    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    if (state->mode == GpuMode::Offscreen) {
        if (state->resolveFbo != state->drawFbo) {  // multisampled pixels cannot be read directly
            glBindFramebuffer(GL_READ_FRAMEBUFFER, state->drawFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state->resolveFbo);
            glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state->resolveFbo);
    } else {
        resolveIntoWindow(state.get());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawBinding));

    // The drawable is opaque on screen whatever blending left in its alpha channel.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;

    // GL rows run bottom-up; images are stored top row first.
    const std::size_t stride = std::size_t(size.x) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* a = pixels.data() + std::size_t(y) * stride;
        std::uint8_t* b = pixels.data() + std::size_t(size.y - 1 - y) * stride;
        std::copy(a, a + stride, row.data());
        std::copy(b, b + stride, a);
        std::copy(row.data(), row.data() + stride, b);
    }
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// PNG

namespace {

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(value >> (24 - 8 * i));
}

bool writeChunk(std::FILE* out, const char type[4], const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8], tail[4];
    putBigEndian(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(crc32(0L, Z_NULL, 0), head + 4, 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    putBigEndian(tail, std::uint32_t(crc));
    return std::fwrite(head, 1, 8, out) == 8 && (size == 0 || std::fwrite(data, 1, size, out) == size) &&
           std::fwrite(tail, 1, 4, out) == 4;
}

// The image's rows, each with the "left neighbour" filter, deflated a row at a time into IDAT
// chunks of at most `buffer`'s size: no whole copy of the image is ever held.
bool writeImageData(std::FILE* out, const std::vector<std::uint8_t>& pixels, int width, int height) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> row(stride + 1), buffer(std::size_t(1) << 16);
    bool ok = true;
    z.next_out = buffer.data();
    z.avail_out = uInt(buffer.size());
    for (int y = 0; y <= height && ok; ++y) {
        const bool last = y == height;
        if (!last) {
            const std::uint8_t* in = pixels.data() + std::size_t(y) * stride;
            row[0] = 1;  // each byte less the same channel of the pixel on its left
            for (std::size_t i = 0; i < stride; ++i) row[1 + i] = std::uint8_t(in[i] - (i >= 4 ? in[i - 4] : 0));
            z.next_in = row.data();
            z.avail_in = uInt(row.size());
        }
        int status = Z_OK;
        do {
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const bool full = z.avail_out == 0;
            if (full || (last && status == Z_STREAM_END)) {
                ok = writeChunk(out, "IDAT", buffer.data(), buffer.size() - z.avail_out);
                z.next_out = buffer.data();
                z.avail_out = uInt(buffer.size());
            }
            if (status == Z_STREAM_ERROR) ok = false;
        } while (ok && (last ? status != Z_STREAM_END : z.avail_in > 0 || z.avail_out == 0));
    }
    deflateEnd(&z);
    return ok;
}

}  // namespace

// PNG written here over zlib at its fastest level: stb's writer never deflates below its level 5
// and tries five filters a row, and a screenshot run spent a third of its time in it. A
// flat-coloured game frame stays small either way.
bool savePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height) * 4) {
        std::fprintf(stderr, "render: cannot save %s: %zu bytes do not hold a %dx%d RGBA image\n", path.c_str(),
                     pixels.size(), width, height);
        return false;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "render: cannot write %s\n", path.c_str());
        return false;
    }
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header + 4, std::uint32_t(height));
    header[8] = 8;  // bits a channel
    header[9] = 6;  // RGBA; deflate, no interlace
    bool ok = std::fwrite(kSignature, 1, 8, out) == 8 && writeChunk(out, "IHDR", header, sizeof header) &&
              writeImageData(out, pixels, width, height) && writeChunk(out, "IEND", nullptr, 0);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "render: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace engine
