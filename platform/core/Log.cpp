/*
 * Sends log text to stdout and warnings to stderr through two replaceable sinks, each built on
 * first use; an empty sink drops its text.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

static LogSink& logSink() {
    static LogSink sink = [](const std::string& text) {
        std::printf("%s\n", text.c_str());
        // Flushed per line, so the text shows at once even when stdout is a pipe.
        std::fflush(stdout);
    };
    return sink;
}

static LogSink& warnSink() {
    static LogSink sink = [](const std::string& text) { std::fprintf(stderr, "morsela: %s\n", text.c_str()); };
    return sink;
}

void log(const std::string& text) {
    if (logSink()) logSink()(text);
}
void warn(const std::string& text) {
    if (warnSink()) warnSink()(text);
}
LogSink setLogSink(LogSink sink) { return std::exchange(logSink(), std::move(sink)); }
LogSink setWarnSink(LogSink sink) { return std::exchange(warnSink(), std::move(sink)); }

}  // namespace engine
