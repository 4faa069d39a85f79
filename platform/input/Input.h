// Pointer input: the pointer's state each frame, from the mouse, touch, or an input script.
//
// Input scripts, one command a line, '#' starts a comment; coordinates are reference pixels
// (1080 x 1920, origin bottom-left, y up); TARGET is an entity path or a bare name:
//   wait SECONDS            wait-scene NAME           click TARGET | click X Y
//   press TARGET | press X Y                          release
//   move X Y [SECONDS]      hold TARGET SECONDS       drag FROM_X FROM_Y TO_X TO_Y SECONDS
//   click-any TARGET...     (one of the targets that can be found now, picked at random)
//   sweep NAME SECONDS      press on the first entity so named, glide over every other one in
//                           scene order, SECONDS from one to the next, and let go
//
//   auto parsed = parseInputScript(text, "demo.script");
//   ScriptPlayer player(std::move(parsed.commands), seed);
//   every frame: player.update(dt, hooks, pointer);   // then the frame reads `pointer`
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct PointerState {
    glm::vec2 position{540.0f, 960.0f};  // reference pixels
    glm::vec2 delta{0.0f};               // movement since the last frame
    bool held = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // came up this frame

    // Starts a new frame: clears the edges and the movement, keeps the rest.
    void beginFrame() {
        pressed = released = false;
        delta = {0.0f, 0.0f};
    }
    void moveTo(glm::vec2 p) {
        delta += p - position;
        position = p;
    }
    void down(glm::vec2 p) {
        moveTo(p);
        if (!held) {
            held = true;
            pressed = true;
        }
    }
    void up() {
        if (held) {
            held = false;
            released = true;
        }
    }
};

struct InputCommand {
    enum class Kind { Wait, WaitScene, Click, Press, Release, Move, Hold, Drag, ClickAny, Sweep };
    Kind kind = Kind::Wait;
    std::vector<std::string> targets;  // names or paths; empty when coordinates are given
    glm::vec2 from{0.0f}, to{0.0f};
    float seconds = 0.0f;
    std::string scene;
    int line = 0;
};

struct ParsedScript {
    std::vector<InputCommand> commands;
    std::vector<std::string> errors;  // "FILE:LINE: what is wrong"
};

ParsedScript parseInputScript(const std::string& text, const std::string& file);

// What a script needs to know of the running game.
struct ScriptHooks {
    // Where a target is on screen (reference pixels), or nothing when it cannot be found now.
    std::function<std::optional<glm::vec2>(const std::string& target)> locate;
    std::function<std::string()> currentScene;
    // Where every entity of that name that can be found now is, in scene order (sweep).
    std::function<std::vector<glm::vec2>(const std::string& name)> locateAll;
};

class ScriptPlayer {
public:
    ScriptPlayer() = default;
    ScriptPlayer(std::vector<InputCommand> commands, uint64_t seed);

    // Advances the script by one frame of `dt` seconds and writes this frame's pointer actions.
    void update(float dt, const ScriptHooks& hooks, PointerState& pointer);
    bool finished() const { return next_ >= commands_.size() && phase_ == Phase::Idle; }

    // A target that stays unfound this long is reported and skipped.
    static constexpr float kFindTimeout = 10.0f;
    // One frame of a wait or a hold: true once `remaining` has run out. (Recordings play the
    // same countdown to choose their waits.)
    static bool countDown(float& remaining, float dt) {
        remaining -= dt;
        return remaining <= 1e-6f;
    }

private:
    enum class Phase { Idle, Waiting, Holding, Releasing, Moving };
    bool beginCommand(const InputCommand& c, const ScriptHooks& hooks, PointerState& pointer);
    // Starts the glide to a sweep's next stop; false when it has none left.
    bool nextHop(glm::vec2 from);

    std::vector<InputCommand> commands_;
    size_t next_ = 0;
    Phase phase_ = Phase::Idle;
    float remaining_ = 0.0f;
    float searching_ = 0.0f;
    float moveTotal_ = 0.0f;
    glm::vec2 moveFrom_{0.0f}, moveTo_{0.0f};
    std::vector<glm::vec2> waypoints_;  // a sweep's stops still to come, the next one last
    float hopSeconds_ = 0.0f;
    bool releaseAfterMove_ = false;
    uint64_t rng_ = 0;  // its own generator, so the game's random draws are unchanged
};

}  // namespace engine
