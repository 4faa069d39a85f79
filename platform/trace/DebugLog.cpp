/*
 * Prints a line to the console, then passes the same text to a single trace built on first use.
 */
#include "platform/trace/Trace.h"

namespace engine {

TraceWriter& gameTrace() {
    static TraceWriter trace;
    return trace;
}

void debugLog(const std::string& text) {
    TraceWriter& trace = gameTrace();
    std::FILE* out = trace.writesToStdout() ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    trace.writeLog(text);
}

}  // namespace engine
