// The browser's link opener: a link opens in a new tab, so the game's page is never replaced.
// The same check as the desktop's keeps it to http and https. The tab is opened from the frame
// after the tap that asked for it, which browsers still count as the player's gesture.
#include "platform/os/Os.h"

#include <emscripten.h>

namespace engine {
namespace {

// A refused link for a log line: bytes below space and above '~' are shown as \xNN.
std::string printable(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) shown += c;
        else shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
    return shown;
}

// 1 when a tab opened, 0 when the browser blocked it. The new tab gets no handle on the game.
// EM_JS and EM_ASM hold JavaScript: kept from the formatter, which would make !== into != =
// clang-format off
EM_JS(int, openInNewTab, (const char* url), {
    const tab = window.open(UTF8ToString(url), '_blank');
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});
// clang-format on

}  // namespace

LinkOpener::LinkOpener(Mode mode, std::string opener) : openerMode(mode), program(std::move(opener)) {}

LinkOpener::~LinkOpener() = default;

LinkResult LinkOpener::open(const std::string& url) {
    std::string problem = checkLink(url);
    if (!problem.empty()) return LinkResult{false, "Link not opened: " + problem + ": " + printable(url)};
    if (openerMode == Mode::record) {
        recordedLinks.push_back(url);
        return LinkResult{true, ""};
    }
    if (!openInNewTab(url.c_str())) return LinkResult{false, "Link not opened: the browser blocked a new tab for " + url};
    return LinkResult{true, ""};
}

// A tab has no process to collect.
std::vector<std::string> LinkOpener::reapFinished() { return {}; }

}  // namespace engine
