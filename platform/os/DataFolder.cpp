/*
 * Works out where the game keeps its data and cache, and gets the data folder ready for writing.
 * An explicit folder wins; otherwise the XDG variable, then HOME, then the password database's
 * home directory is tried. The folder is then created if needed and checked for write access.
 * Failures come back as a message in the result's error, so callers must look at that before using
 * the path, which may be set even then. The cache folder is only worked out, not created.
 */
#include "platform/os/Os.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Part of both the data and the cache path: changing it makes the game look in a new, empty place.
const char* const gameFolderName = "morsela";

bool isUsable(const char* value) {
    // Relative values are ignored: a folder that moves with the working directory is a trap.
    return value && value[0] == '/';
}

// HOME can be unset under some service managers; the password database still knows.
std::string homeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
    // pw_dir points into the local buffer, so it must be copied into the returned string here.
    return isUsable(found->pw_dir) ? found->pw_dir : "";
}

// Normalizing keeps a final slash, which leaves an empty file name: "/a/b/" becomes "/a/b" through
// parent_path. The root "/" has no relative part and stays as it is.
std::string withoutTrailingSeparator(fs::path path) {
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path.string();
}

}  // namespace

std::string usualDataFolder(const char* xdgDataHome, const char* home) {
    if (isUsable(xdgDataHome)) return withoutTrailingSeparator(fs::path(xdgDataHome) / gameFolderName);
    if (isUsable(home)) return withoutTrailingSeparator(fs::path(home) / ".local/share" / gameFolderName);
    return "";
}

std::string usualCacheFolder(const char* xdgCacheHome, const char* home) {
    if (isUsable(xdgCacheHome)) return withoutTrailingSeparator(fs::path(xdgCacheHome) / gameFolderName);
    if (isUsable(home)) return withoutTrailingSeparator(fs::path(home) / ".cache" / gameFolderName);
    return "";
}

DataFolder openDataFolder(const std::string& explicitFolder) {
    DataFolder folder;
    if (!explicitFolder.empty()) {
        std::error_code error;
        fs::path absolute = fs::absolute(explicitFolder, error);
        if (error) {
            folder.error = "Data folder: cannot resolve " + explicitFolder + " (" + error.message() + ")";
            return folder;
        }
        folder.path = withoutTrailingSeparator(absolute);
    } else {
        folder.path = usualDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (folder.path.empty()) {
            std::string home = homeFromPasswordDatabase();
            // The null first argument skips the XDG branch, leaving the usual place under this
            // home.
            if (!home.empty()) folder.path = usualDataFolder(nullptr, home.c_str());
        }
        if (folder.path.empty()) {
            folder.error = "Data folder: neither XDG_DATA_HOME nor HOME names a folder; pass --data-dir";
            return folder;
        }
    }

    std::error_code error;
    if (fs::exists(folder.path, error) && !fs::is_directory(folder.path, error)) {
        folder.error = "Data folder: " + folder.path + " exists but is not a folder";
        return folder;
    }
    // Creates missing parents too, and an existing folder is no error.
    fs::create_directories(folder.path, error);
    if (error) {
        folder.error = "Data folder: cannot create " + folder.path + " (" + error.message() + ")";
        return folder;
    }
    // An existing folder can still be read-only. Adding files needs both write and search
    // permission on it.
    if (access(folder.path.c_str(), W_OK | X_OK) != 0) {
        folder.error = "Data folder: cannot write in " + folder.path + " (" + std::strerror(errno) + ")";
        return folder;
    }
    return folder;
}

}  // namespace engine
