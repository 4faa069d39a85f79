// Linked programs kept as the driver's own binaries. Compiling GLSL at all costs a software
// rasterizer's start some 7 MiB of heap that stays (its compiler's tables) on top of each
// program's compile, even when its shader cache already holds the results; a program loaded
// from its binary skips the compiler. A binary is only ever a copy: the key holds the driver's
// names and version and every source text, and a binary the driver refuses (a new driver, a
// damaged file) is built from source again and kept anew.
#include "platform/render/RenderShaders.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/os/Os.h"

namespace engine {

namespace {

std::string& cacheFolder() {
    static std::string folder;
    return folder;
}

// Whether this context can hand back binaries: GL 4.1, GL_ARB_get_program_binary or GLES 3.0,
// with at least one binary format. (A browser's WebGL has none.)
bool binariesAvailable() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    const bool entry =
        !epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary");
    if (!entry) return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
#endif
}

std::string glText(GLenum name) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

std::uint64_t keyFor(const std::string& sources) {
    const std::string driver = glText(GL_VENDOR) + '\n' + glText(GL_RENDERER) + '\n' + glText(GL_VERSION);
    return cacheHash(sources, cacheHash(driver, 0x5EED));
}

std::string fileName(std::uint64_t key) {
    char name[48];
    std::snprintf(name, sizeof name, "program-%016llx.bin", static_cast<unsigned long long>(key));
    return name;
}

// A program from a payload of the binary's format and bytes; 0 when the driver refuses it.
GLuint loadBinary(const std::string& payload) {
#ifndef __EMSCRIPTEN__
    std::uint32_t format = 0;
    if (payload.size() <= sizeof format) return 0;
    std::memcpy(&format, payload.data(), sizeof format);
    const GLuint program = glCreateProgram();
    glProgramBinary(program, GLenum(format), payload.data() + sizeof format, GLsizei(payload.size() - sizeof format));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glDeleteProgram(program);
#else
    (void)payload;
#endif
    return 0;
}

std::optional<std::string> saveBinary(GLuint program) {
#ifndef __EMSCRIPTEN__
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return std::nullopt;
    std::string payload(sizeof(std::uint32_t) + std::size_t(length), '\0');
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, payload.data() + sizeof(std::uint32_t));
    if (written <= 0) return std::nullopt;
    const std::uint32_t stored = format;
    std::memcpy(payload.data(), &stored, sizeof stored);
    payload.resize(sizeof stored + std::size_t(written));
    return payload;
#else
    (void)program;
    return std::nullopt;
#endif
}

}  // namespace

void setProgramCacheFolder(const std::string& folder) { cacheFolder() = folder; }

GLuint cachedProgram(const std::string& sources, const std::function<GLuint()>& build, bool* fromCache) {
    if (fromCache) *fromCache = false;
    const std::string& folder = cacheFolder();
    if (folder.empty() || !binariesAvailable()) return build();
    const std::uint64_t key = keyFor(sources);
    const std::string name = fileName(key);
    if (std::optional<std::string> payload = readCacheFile(folder, name, key)) {
        if (const GLuint program = loadBinary(*payload)) {
            if (fromCache) *fromCache = true;
            return program;
        }
    }
    const GLuint program = build();
    if (program)
        if (std::optional<std::string> payload = saveBinary(program)) writeCacheFile(folder, name, key, *payload);
    return program;
}

}  // namespace engine
