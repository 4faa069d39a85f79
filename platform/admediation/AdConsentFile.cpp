#include "platform/admediation/AdConsentFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::ad_consent {
namespace {

std::string pathIn(const std::string& folder) { return folder + "/" + AdMediation::consentFileName; }

// A consent file is one short word; anything much longer is not ours.
const std::size_t maxFileBytes = 64;

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Something at `path` that is not a regular file (a FIFO would block an open or a read for ever).
bool isOdd(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

Loaded load(const std::string& folder) {
    std::string path = pathIn(folder);
    // Non-blocking, and checked on the open file itself, so a FIFO is never waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Loaded{};
        return Loaded{AdConsent::unknown, "Ads: cannot read " + path + " (" + std::strerror(errno) + "); consent is unknown"};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Loaded{AdConsent::unknown, "Ads: " + path + " is not a regular file; consent is unknown"};
    }
    char buffer[maxFileBytes + 1];
    std::size_t size = 0;
    for (ssize_t count; size < sizeof buffer; size += std::size_t(count)) {
        count = ::read(fd, buffer + size, sizeof buffer - size);
        if (count < 0 && errno == EINTR) count = 0;
        else if (count <= 0) break;
    }
    ::close(fd);

    // Too long to be one of our words: read as nothing, which is no answer.
    std::string text = size > maxFileBytes ? std::string() : std::string(buffer, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    for (AdConsent consent : {AdConsent::unknown, AdConsent::granted, AdConsent::denied})
        if (text == adConsentName(consent)) return Loaded{consent, ""};
    return Loaded{AdConsent::unknown,
                  "Ads: " + path + " holds no consent answer (granted, denied or unknown); consent is unknown"};
}

std::string save(const std::string& folder, AdConsent consent) {
    std::string path = pathIn(folder);
    std::string aside = path + ".new";
    // What is not ours stays where it is: no write into it, no rename over it.
    for (const std::string& name : {path, aside})
        if (isOdd(name)) return "Ads: cannot write " + name + " (not a regular file)";
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return "Ads: cannot write " + aside + " (" + std::strerror(errno) + ")";
    bool written = writeAll(fd, std::string(adConsentName(consent)) + "\n") && ::fsync(fd) == 0;
    int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(aside.c_str());
        return "Ads: cannot write " + aside + " (" + std::strerror(writeError) + ")";
    }
    if (std::rename(aside.c_str(), path.c_str()) != 0) {
        int renameError = errno;
        ::unlink(aside.c_str());
        return "Ads: cannot replace " + path + " (" + std::strerror(renameError) + ")";
    }
    return "";
}

}  // namespace engine::ad_consent
