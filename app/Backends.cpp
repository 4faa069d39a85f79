#include "app/Backends.h"

#include "app/BackendRuns.h"
#include "platform/runtime/Runtime.h"

namespace morsela {

int runHeadless(CommandLine& cl) {
    engine::Runtime runtime(cl.runtime);
    if (!runtime.start()) return 1;
    const float dt = 1.0f / float(cl.fps);
    while (!runtime.quitRequested()) runtime.frame(dt);
    runtime.finish();
    return 0;
}

int run(CommandLine& cl) {
    switch (cl.backend) {
        case Backend::Headless: return runHeadless(cl);
        case Backend::Offscreen: return runOffscreen(cl);
        case Backend::Window: break;
    }
    return runWindow(cl);
}

}  // namespace morsela
