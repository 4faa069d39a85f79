#include "platform/admediation/AdConsentFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine::ad_consent {
namespace {

std::string pathIn(const std::string& folder) {
    return folder + "/" + AdMediation::consentFileName;
}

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

} // namespace

Loaded load(const std::string& folder) {
    std::string path = pathIn(folder);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) return Loaded{};
        return Loaded{AdConsent::unknown, "Ads: cannot read " + path + " (" + std::strerror(errno) + "); consent is unknown"};
    }
    char buffer[maxFileBytes + 1];
    std::size_t size = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);

    // Too long to be one of our words: read as nothing, which is no answer.
    std::string text = size > maxFileBytes ? std::string() : std::string(buffer, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    for (AdConsent consent : {AdConsent::unknown, AdConsent::granted, AdConsent::denied})
        if (text == adConsentName(consent)) return Loaded{consent, ""};
    return Loaded{AdConsent::unknown, "Ads: " + path + " holds no consent answer (granted, denied or unknown); consent is unknown"};
}

std::string save(const std::string& folder, AdConsent consent) {
    std::string path = pathIn(folder);
    std::string aside = path + ".new";
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

} // namespace engine::ad_consent
