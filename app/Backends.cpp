#include "app/Backends.h"

#include <cstdio>

#include "platform/runtime/Runtime.h"

namespace morsela {

namespace {

// No window, no GPU, no sound device: the virtual clock runs as fast as the CPU allows.
int runHeadless(CommandLine& cl) {
    engine::Runtime runtime(cl.runtime);
    if (!runtime.start()) return 1;
    const float dt = 1.0f / float(cl.fps);
    while (!runtime.quitRequested()) runtime.frame(dt);
    runtime.finish();
    return 0;
}

}  // namespace

int run(CommandLine& cl) {
    if (cl.backend == Backend::Headless) return runHeadless(cl);
    // Drawing backends come with the renderer; until then every run is headless.
    std::fprintf(stderr, "morsela: no renderer in this build; running headless with the autoplay demo\n");
    cl.runtime.autoplay = true;
    return runHeadless(cl);
}

}  // namespace morsela
