// The renderer's GLSL programs. Each body is written once in the subset shared by GLSL 3.30 core
// and GLSL ES 3.00; buildProgram() puts the right version line in front.
#pragma once

#include "platform/render/Gl.h"
#include "platform/render/LinkOnUse.h"

#include <functional>
#include <string>
#include <string_view>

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

}  // namespace engine
