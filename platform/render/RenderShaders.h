// The renderer's GLSL programs. Each body is written once in the subset shared by GLSL 3.30 core
// and GLSL ES 3.00; buildProgram() puts the right version line in front.
#pragma once

#include "platform/render/Gl.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kBackgroundVertexShader;
extern const char* const kBackgroundFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kSpriteVertexShader;
extern const char* const kSpriteFragmentShader;

// Compiles and links; 0 with `error` naming the program and the driver's log on failure.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, bool gles, std::string* error);

// Where linked programs are kept between runs as the driver's binaries ("" = nowhere, the
// default): the presenter sets the game's cache folder before it builds its programs.
void setProgramCacheFolder(const std::string& folder);
// The program `build` makes from `sources` (every text that goes into it, so that the key
// changes with any of them): loaded from the binary kept for these sources and this driver
// when there is one the driver takes, else built (and its binary kept, in place of the older
// ones kept under the same `name`). `fromCache` tells which.
GLuint cachedProgram(std::string_view name, const std::string& sources, const std::function<GLuint()>& build,
                     bool* fromCache = nullptr);

// A program linked by the first frame that draws with it. Each linked program costs a software
// rasterizer about 0.45 MiB that stays (its shaders' state, before any variant is compiled), so
// what a frame does not draw is not linked for it: the loading screen links three of the eight.
// Loaded from its cached binary, a later link costs the frame it lands in 0.2 to 1.2 ms.
//
//   LinkOnUse mesh;
//   if (const GLuint program = mesh.get([&] { return link(...); })) ...  // links on the first call
class LinkOnUse {
public:
    // `link` runs on the first call only and says itself why it failed; 0 stays 0.
    template <class Link>
    GLuint get(Link&& link) {
        if (!tried_) {
            tried_ = true;
            program_ = link();
        }
        return program_;
    }
    // get(), then the program made current when there is one.
    template <class Link>
    GLuint use(Link&& link) {
        const GLuint program = get(std::forward<Link>(link));
        if (program) glUseProgram(program);
        return program;
    }
    GLuint program() const { return program_; }  // 0 until linked
    void destroy() {
        if (program_) glDeleteProgram(program_);
        program_ = 0;
        tried_ = false;
    }

private:
    GLuint program_ = 0;
    bool tried_ = false;
};

}  // namespace engine
