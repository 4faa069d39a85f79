// The start-up anchor: the least a program built on our libraries does before its first frame,
// so the game's own start can be measured against it on the same machine in the same run.
//
//   morsela_bare_start                  a 540x960 window: SDL2, a GL 3.3 core context with the
//                                       game's attributes (the window itself single-sampled),
//                                       OpenAL, the settings database; one clear and one swap,
//                                       then everything closed again
//   morsela_bare_start --offscreen PNG  SDL's offscreen driver, the game's 540x960 framebuffer
//                                       (4x multisampled unless the rasterizer is software, as
//                                       the game chooses), the settings database; one clear,
//                                       read back and written to PNG (no sound: offscreen runs
//                                       are silent)
//   --samples N                         window multisampling to ask the system for (default 0)
//
// Exit status 0 when the frame was shown (or saved), 1 with a line on stderr otherwise.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <epoxy/gl.h>
#include <sqlite3.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 540, kHeight = 960;

int fail(const char* what) {
    std::fprintf(stderr, "morsela_bare_start: %s: %s\n", what, SDL_GetError());
    return 1;
}

// The settings database as the game opens it: WAL journal, one table, one committed write.
bool touchSettings() {
    char folder[] = "/tmp/morsela-bare-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string path = std::string(folder) + "/settings.db";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                           "INSERT OR REPLACE INTO settings VALUES('Start', 1);",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
    rmdir(folder);
    return ok;
}

void setAttributes(int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

int runWindow(int samples) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* sound = device ? alcCreateContext(device, nullptr) : nullptr;
    if (sound) alcMakeContextCurrent(sound);
    if (!touchSettings()) return fail("settings database");
    setAttributes(samples);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window && samples > 0) {  // the game retries without multisampling too
        setAttributes(0);
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) return fail("GL 3.3 window");
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.55f, 0.8f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    if (sound) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(sound);
    }
    if (device) alcCloseDevice(device);
    SDL_Quit();
    return 0;
}

bool softwareRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

int runOffscreen(const char* png) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL offscreen video");
    if (!touchSettings()) return fail("settings database");
    setAttributes(0);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) return fail("GL 3.3 offscreen context");
    const int samples = softwareRenderer() ? 0 : 4;
    // The game's frame: a multisampled colour and depth target resolved into a plain one.
    GLuint fbo[2], colour[2], depth;
    glGenFramebuffers(2, fbo);
    glGenRenderbuffers(2, colour);
    glGenRenderbuffers(1, &depth);
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glBindRenderbuffer(GL_RENDERBUFFER, colour[i]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, i == 0 ? samples : 0, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("framebuffer");
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.55f, 0.8f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[1]);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[1]);
    std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const bool saved = stbi_write_png(png, kWidth, kHeight, 4, pixels.data(), kWidth * 4) != 0;
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (!saved) {
        std::fprintf(stderr, "morsela_bare_start: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* png = nullptr;
    int samples = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0 && i + 1 < argc) png = argv[++i];
        else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) samples = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: morsela_bare_start [--offscreen PNG] [--samples N]\n");
            return 2;
        }
    }
    return png ? runOffscreen(png) : runWindow(samples);
}
