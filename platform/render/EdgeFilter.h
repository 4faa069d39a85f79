// EdgeFilter: smooths the edges of a single-sampled frame (FXAA-style: along the luma gradient,
// a few taps, never past the local contrast). For rasterizers where multisampling costs more
// than the frame itself; with multisampling it is not used.
//
//   filter.create(gles);             // nothing is made yet: a frame of the background alone
//                                    // needs neither the program nor the target
//   if (filter.ready()) {            // links the program on the first call
//       filter.begin(width, height); // frames now draw into the filter's own target
//       ... draw the scene into (0, 0, width, height) ...
//       filter.end(target, viewport);  // the filtered scene over `viewport` of framebuffer `target`
//   }
#pragma once

#include "platform/render/Gl.h"

#include <string>

#include "platform/render/Render.h"
#include "platform/render/RenderShaders.h"

namespace engine {

class EdgeFilter {
public:
    EdgeFilter() = default;
    ~EdgeFilter() { destroy(); }
    EdgeFilter(const EdgeFilter&) = delete;
    EdgeFilter& operator=(const EdgeFilter&) = delete;

    void create(bool gles);
    void destroy();
    // Whether frames can be filtered: false (told once) when the program does not link.
    bool ready();
    bool linked() const { return program_.program() != 0; }

    void begin(int width, int height);
    void end(GLuint target, const Viewport& viewport);

private:
    bool gles_ = false;
    LinkOnUse program_;
    GLuint vao_ = 0;
    GLint texel_ = -1, frame_ = -1, origin_ = -1, lastTexel_ = -1;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
