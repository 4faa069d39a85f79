#include "platform/trace/Trace.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>

namespace engine {

std::string formatTraceSeconds(double seconds) {
    assert(std::isfinite(seconds) && "the trace clock must be a finite number of seconds");
    if (!std::isfinite(seconds)) seconds = 0.0;
    // Whole milliseconds and integer printing, so the text never depends on locale or on how
    // a printf rounds a binary fraction.
    long long millis = std::llround(seconds * 1000.0);
    std::string sign = millis < 0 ? "-" : "";
    unsigned long long magnitude =
        millis < 0 ? 0ull - static_cast<unsigned long long>(millis) : static_cast<unsigned long long>(millis);
    std::string fraction = std::to_string(magnitude % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return sign + std::to_string(magnitude / 1000) + "." + fraction;
}

std::string quoteTraceString(const std::string& text) {
    // A trace line must always be written, so bad UTF-8 is replaced instead of thrown on.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
