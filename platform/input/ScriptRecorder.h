// ScriptRecorder: writes the pointer of a played game down as an input script that the script
// player replays to the very same pointer, game frame by game frame.
//
//   ScriptRecorder recorder(FrameClock::kGameFrame, [&](const std::string& line) { file << line << '\n'; });
//   each game frame, with the pointer as that frame reads it:
//       recorder.frame(world.frame, pointer);
//
// One line per change: `press X Y`, `move X Y`, `release`, with the `wait` that brings the
// player to that frame before it; each line ends in a comment naming its game frame. Positions
// are reference pixels written with the fewest digits that read back as the same float, and a
// wait is given the seconds that the player counts down in exactly the frames between (it
// checks by playing the countdown as the player does). The pointer must carry at most one edge
// a frame, as the runtime's device input and every script do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/input/Input.h"

namespace engine {

class ScriptRecorder {
public:
    using LineSink = std::function<void(const std::string& line)>;
    ScriptRecorder(float frameSeconds, LineSink sink);
    static constexpr int kLongestWait = 600;  // frames in one wait line; longer spells take several

    // The pointer of game frame `frame` (frames count from 1, one call for each).
    void frame(uint64_t frame, const PointerState& pointer);

    // The seconds to write after `wait` so that the player, stepping `frameSeconds` a frame,
    // ends the wait after exactly `frames` frames (1 to kLongestWait).
    static std::string waitSeconds(int frames, float frameSeconds);
    // The shortest decimal text that strtof reads back as `value`.
    static std::string shortest(float value);

private:
    float frameSeconds_;
    LineSink sink_;
    uint64_t nextStart_ = 1;  // the first frame in which the player can start the next command
    glm::vec2 position_{PointerState{}.position};
};

}  // namespace engine
