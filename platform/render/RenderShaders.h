// The renderer's GLSL programs. Each body is written once in the subset shared by GLSL 3.30 core
// and GLSL ES 3.00; buildProgram() puts the right version line in front.
#pragma once

#include "platform/render/Gl.h"

#include <string>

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

}  // namespace engine
