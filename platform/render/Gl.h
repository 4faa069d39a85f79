// The GL functions, from libepoxy on the desktop and from emscripten's WebGL 2 layer in the
// browser. The drawing code uses only what GL 3.3 core and GLES 3.0 share, so one source serves
// both; glIsDesktop() picks the shader header (#version 330 core or 300 es).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

inline bool glIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace engine
