#include "platform/os/Os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileRead readWholeFile(const std::string& path) {
    FileRead result;
    auto fail = [&](int error) {
        result.missing = error == ENOENT || error == ENOTDIR;
        result.error = path + ": cannot be read (" + std::strerror(error) + ")";
        result.text.clear();
        return result;
    };
    // Non-blocking, so that a FIFO or a device at the path is told, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    struct stat st;
    const int statError = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (statError != 0) return fail(statError);
        result.error = path + ": cannot be read (not a regular file)";
        return result;
    }
    // Sized once from the file's length, then read straight in; a file that grows meanwhile
    // is read to its end all the same.
    std::string& out = result.text;
    out.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return result;
}

}  // namespace engine
