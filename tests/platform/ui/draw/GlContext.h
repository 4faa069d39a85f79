/*
 * Gives tests a current GL context and a framebuffer they can size, clear and read. open() starts
 * SDL video, makes a hidden window and context, and calls resize(), which leaves the framebuffer
 * bound so that later draws land in it. The other drawing calls need a successful open() first,
 * and close() releases what was made, even after an open() that failed halfway.
 */
#pragma once
// An offscreen GL 3.3 core context with a framebuffer to draw into and read back, for tests.
// Built on SDL's "offscreen" video driver, so it needs no display.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::test {

class OffscreenGl {
public:
    // Empty when the context exists; otherwise why it could not be made.
    std::string open(int startWidth, int startHeight) {
        // SDL picks its driver while the video subsystem starts, so the hint has to come first. In
        // the same way, the GL attributes below must be set before the window is created.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("SDL video: ") + SDL_GetError();
        videoStarted = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("ui draw test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return std::string("window: ") + SDL_GetError();
        context = SDL_GL_CreateContext(window);
        if (!context) return std::string("GL 3.3 core context: ") + SDL_GetError();
        // Creating the context also made it current, which the GL calls in resize() depend on.
        resize(startWidth, startHeight);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return "framebuffer incomplete";
        return {};
    }

    // Keeps the same GL objects and gives them new storage, so the old pixels are lost and a clear
    // is needed before drawing. It also resets the viewport to the full size.
    void resize(int newWidth, int newHeight) {
        width = newWidth;
        height = newHeight;
        if (!framebuffer) {
            glGenFramebuffers(1, &framebuffer);
            glGenRenderbuffers(1, &colour);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, width, height);
    }

    void clear(glm::vec4 to) {
        glClearColor(to.r, to.g, to.b, to.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // RGBA8 rows, bottom row first (the UI's y runs up too).
    std::vector<uint8_t> read() const {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        // Leaves no padding between rows, so pixel (x, y) starts at byte (y * width + x) * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Goes in reverse order of creation: the GL objects need the context, and the context needs
    // the window. Resetting the members makes a second call harmless.
    void close() {
        if (framebuffer) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &colour);
            framebuffer = colour = 0;
        }
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        context = nullptr;
        window = nullptr;
        videoStarted = false;
    }

    int width = 0, height = 0;

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    unsigned framebuffer = 0, colour = 0;
};

}  // namespace engine::test
