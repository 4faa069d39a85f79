// A player's tap on a link: the same for the desktop's opener (LinkOpener.cpp) and the
// browser's (LinkOpenerWeb.cpp), so five quick taps open one page on both.
#include "platform/os/Os.h"

namespace engine {

LinkResult LinkOpener::open(const std::string& url, double seconds) {
    // Counted from the last tap, opened or not, so a burst of taps opens the page once.
    auto last = lastAsked.find(url);
    const bool repeated = last != lastAsked.end() && seconds - last->second < kRepeatSeconds;
    lastAsked[url] = seconds;
    if (repeated) return LinkResult{false, "", true};
    return open(url);
}

}  // namespace engine
