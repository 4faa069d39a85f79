// Linked programs kept as the driver's own binaries. Compiling GLSL at all costs a software
// rasterizer's start some 7 MiB of heap that stays (its compiler's tables) on top of each
// program's compile, even when its shader cache already holds the results; a program loaded
// from its binary skips the compiler. A binary is only ever a copy: the key holds the driver's
// names and version and every source text, and a binary the driver refuses (a new driver, a
// damaged file) is built from source again and kept anew.
#include "platform/render/RenderShaders.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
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

// "program-<name>-<key>.bin", the name in lower case with anything but letters and digits as '-'.
std::string prefixFor(std::string_view name) {
    std::string prefix = "program-";
    for (char c : name) prefix += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '-';
    return prefix + '-';
}

std::string fileName(std::string_view name, std::uint64_t key) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return prefixFor(name) + hex + ".bin";
}

// Whether `file` is `prefix`, sixteen hex digits and ".bin".
bool keyedFile(const std::string& file, const std::string& prefix) {
    constexpr std::size_t kDigits = 16;
    if (file.size() != prefix.size() + kDigits + 4 || file.compare(0, prefix.size(), prefix) != 0) return false;
    if (file.compare(prefix.size() + kDigits, 4, ".bin") != 0) return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(file[i]))) return false;
    return true;
}

// A program's binary kept anew makes its older ones (other sources, another driver) dead
// weight that nothing reads again: they go, with the files of the naming before programs had
// names in theirs. A second copy of the game on another version may rebuild what this removed;
// that costs it a compile, never a wrong program.
void removeOlderBinaries(const std::string& folder, std::string_view name, const std::string& kept) {
    namespace fs = std::filesystem;
    const std::string prefix = prefixFor(name);
    std::error_code error;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        if (file != kept && (keyedFile(file, prefix) || keyedFile(file, "program-"))) stale.push_back(it->path());
    }
    for (const fs::path& path : stale) fs::remove(path, error);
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

void LinkOnUse::destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    tried_ = false;
}

void LinkOnUse::makeCurrent(unsigned program) { glUseProgram(program); }

void setProgramCacheFolder(const std::string& folder) { cacheFolder() = folder; }

GLuint cachedProgram(std::string_view name, const std::string& sources, const std::function<GLuint()>& build, bool* fromCache) {
    if (fromCache) *fromCache = false;
    const std::string& folder = cacheFolder();
    if (folder.empty() || !binariesAvailable()) return build();
    const std::uint64_t key = keyFor(sources);
    const std::string file = fileName(name, key);
    if (std::optional<std::string> payload = readCacheFile(folder, file, key)) {
        if (const GLuint program = loadBinary(*payload)) {
            if (fromCache) *fromCache = true;
            return program;
        }
    }
    const GLuint program = build();
    if (program)
        if (std::optional<std::string> payload = saveBinary(program))
            if (writeCacheFile(folder, file, key, *payload)) removeOlderBinaries(folder, name, file);
    return program;
}

}  // namespace engine
