// How a test drives the real Runtime on the virtual clock: fixed frames of 1/60 s, played
// until some game time has passed or something holds, and a fresh data folder for each run.
// Shared by GameRun (the game's content) and the runtime tests' TestRun (their fixture scenes).
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace morsela::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

// A new empty folder under /tmp.
inline std::string tempDir(const std::string& tag) {
    std::string pattern = "/tmp/morsela-" + tag + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

// Frames until `seconds` have passed (of game time, and of the time the game stood still
// paused: a run left paused still ends); the epsilon keeps a float clock that lands a hair
// short of a frame boundary from taking one frame too many.
inline void runFor(engine::Runtime& runtime, double seconds) {
    const double end = runtime.runSeconds() + seconds - 1e-9;
    while (runtime.runSeconds() < end) runtime.frame(kFrame);
}

// Frames until `done` holds (checked after each frame); false once `maxSeconds` pass first.
inline bool runUntil(engine::Runtime& runtime, const std::function<bool()>& done, double maxSeconds) {
    const double end = runtime.runSeconds() + maxSeconds;
    while (runtime.runSeconds() < end) {
        runtime.frame(kFrame);
        if (done()) return true;
    }
    return false;
}

}  // namespace morsela::testing
