// Two kinds of lines:
//   log(text)  - the game's debug log ("LoadingComplete"); printed and recorded in the trace.
//   warn(text) - the engine telling a developer about bad data ("scene 3.json: ..."); stderr.
// Each goes through a sink that the program (or a test) may replace.
#pragma once

#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string&)>;

void log(const std::string& text);
void warn(const std::string& text);

// Replaces a sink; returns the previous one so a test can put it back.
LogSink setLogSink(LogSink sink);
LogSink setWarnSink(LogSink sink);

}  // namespace engine
