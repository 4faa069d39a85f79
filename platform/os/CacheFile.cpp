// Cache files: what the game can make again (baked atlases, linked shader programs), kept under
// a key so that a stale or damaged file is made anew, never trusted.
#include "platform/os/Os.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'M', 'R', 'S', 'L', 'A', 'T', 'L', 'S'};
constexpr std::uint64_t kFormat = 2;  // raise when a payload's layout changes (an atlas's, a program's)
constexpr std::size_t kHeaderSize = sizeof kMagic + 4 * sizeof(std::uint64_t);

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

}  // namespace

// ---- hashing ----------------------------------------------------------------------------------

// Eight bytes a step: fonts of a few hundred kilobytes hash in well under a millisecond.
std::uint64_t cacheHash(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = mix(seed ^ (bytes.size() * 0x9E3779B97F4A7C15ull));
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    return mix(h ^ tail);
}

// ---- files ------------------------------------------------------------------------------------

namespace {

void putWord(std::string& out, std::uint64_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

std::uint64_t wordAt(const std::string& bytes, std::size_t offset) {
    std::uint64_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

std::optional<std::string> readCacheFile(const std::string& folder, const std::string& name, std::uint64_t key) {
    if (folder.empty()) return std::nullopt;
    FileRead file = readWholeFile(folder + "/" + name);
    const std::string& bytes = file.text;
    if (!file.ok() || bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::size_t at = sizeof kMagic;
    if (wordAt(bytes, at) != kFormat || wordAt(bytes, at + 8) != key) return std::nullopt;
    if (wordAt(bytes, at + 16) != bytes.size() - kHeaderSize) return std::nullopt;
    const std::string_view payload(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    if (wordAt(bytes, at + 24) != cacheHash(payload, key)) return std::nullopt;
    file.text.erase(0, kHeaderSize);  // in place: a second copy of a few megabytes is peak memory
    return std::move(file.text);
}

bool writeCacheFile(const std::string& folder, const std::string& name, std::uint64_t key, std::string_view payload) {
    if (folder.empty()) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    std::string bytes(kMagic, sizeof kMagic);
    putWord(bytes, kFormat);
    putWord(bytes, key);
    putWord(bytes, payload.size());
    putWord(bytes, cacheHash(payload, key));
    bytes.append(payload);
    const std::string path = folder + "/" + name;
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page's files are memory: it keeps the folder in the browser's storage once told
    // (web/shell.html), so the next visit reads this instead of baking it again.
    // clang-format off
    EM_ASM({ if (Module.onCacheWritten) Module.onCacheWritten(UTF8ToString($0)); }, name.c_str());
    // clang-format on
#endif
    return true;
}

}  // namespace engine
