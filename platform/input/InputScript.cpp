/*
 * Turns script text into a list of commands, then replays them frame by frame as pointer presses,
 * movements and releases. Parsing checks each line by itself, so a bad one adds an error and the
 * rest are still read. During play, `update` first advances the phase left by an earlier command,
 * then starts further commands through `beginCommand` until one takes time, has to wait or leaves
 * a pointer edge. The caller must call `beginFrame` on the pointer before each `update`, since the
 * player only sets the edges and holds back while one is set.
 */
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace engine {

namespace {

// A finite number: "nan" and "inf" would leave the pointer nowhere or a wait without end.
bool number(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // The whole word must be consumed: "1.5s" stops at the "s" and is refused. A value too large
    // for a float comes back infinite and fails the finite test. `out` is written even on failure,
    // so callers must go by the result.
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

ParsedScript parseInputScript(const std::string& text, const std::string& file) {
    ParsedScript out;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // A '#' cuts the line even inside a word, so "click A#b" targets "A".
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words split at whitespace only, without quoting, so a target name containing a space
        // cannot be written.
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) { out.errors.push_back(file + ":" + std::to_string(lineNo) + ": " + why); };
        InputCommand c;
        c.line = lineNo;
        const std::string& op = w[0];
        size_t n = w.size() - 1;
        float a = 0, b = 0, d = 0, e = 0, s = 0;
        if (op == "wait") {
            c.kind = InputCommand::Kind::Wait;
            // The count is tested first in each of these conditions, which keeps `w[1]` and later
            // words from being read when they are absent.
            if (n != 1 || !number(w[1], c.seconds) || c.seconds < 0) {
                fail("wait takes SECONDS");
                continue;
            }
        } else if (op == "wait-scene") {
            c.kind = InputCommand::Kind::WaitScene;
            if (n != 1) {
                fail("wait-scene takes a scene name");
                continue;
            }
            c.scene = w[1];
        } else if (op == "click" || op == "press") {
            c.kind = op == "click" ? InputCommand::Kind::Click : InputCommand::Kind::Press;
            // Two words must both be numbers, while a single word is always a target: "click 5"
            // looks for an entity named "5".
            if (n == 2 && number(w[1], a) && number(w[2], b)) c.from = {a, b};
            else if (n == 1) c.targets = {w[1]};
            else {
                fail(op + " takes TARGET or X Y");
                continue;
            }
        } else if (op == "release") {
            c.kind = InputCommand::Kind::Release;
            if (n != 0) {
                fail("release takes nothing");
                continue;
            }
        } else if (op == "move") {
            c.kind = InputCommand::Kind::Move;
            // With two arguments `s` keeps its 0, which makes the move a jump within one frame.
            if ((n != 2 && n != 3) || !number(w[1], a) || !number(w[2], b) || (n == 3 && (!number(w[3], s) || s < 0))) {
                fail("move takes X Y [SECONDS]");
                continue;
            }
            c.to = {a, b};
            c.seconds = s;
        } else if (op == "hold") {
            c.kind = InputCommand::Kind::Hold;
            if (n != 2 || !number(w[2], c.seconds) || c.seconds < 0) {
                fail("hold takes TARGET SECONDS");
                continue;
            }
            c.targets = {w[1]};
        } else if (op == "drag") {
            c.kind = InputCommand::Kind::Drag;
            if (n != 5 || !number(w[1], a) || !number(w[2], b) || !number(w[3], d) || !number(w[4], e) || !number(w[5], s) ||
                s < 0) {
                fail("drag takes FROM_X FROM_Y TO_X TO_Y SECONDS");
                continue;
            }
            c.from = {a, b};
            c.to = {d, e};
            c.seconds = s;
        } else if (op == "sweep") {
            c.kind = InputCommand::Kind::Sweep;
            if (n != 2 || !number(w[2], c.seconds) || c.seconds <= 0) {
                fail("sweep takes NAME SECONDS (more than 0)");
                continue;
            }
            c.targets = {w[1]};
        } else if (op == "click-any") {
            c.kind = InputCommand::Kind::ClickAny;
            if (n == 0) {
                fail("click-any takes one or more targets");
                continue;
            }
            c.targets.assign(w.begin() + 1, w.end());
        } else {
            fail("unknown command \"" + op + "\"");
            continue;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

ScriptPlayer::ScriptPlayer(std::vector<InputCommand> commands, uint64_t seed)
    : commands_(std::move(commands)), rng_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

bool ScriptPlayer::beginCommand(const InputCommand& c, const ScriptHooks& hooks, PointerState& pointer) {
    using K = InputCommand::Kind;
    // Resolves the command's target now; false while it cannot be found yet.
    auto where = [&](glm::vec2& out) -> bool {
        if (c.targets.empty()) {
            out = c.from;
            return true;
        }
        if (c.kind == K::ClickAny) {
            std::vector<glm::vec2> found;
            // Only targets found at this moment take part in the draw. When there are none the
            // generator is left untouched, so frames spent searching do not shift later picks.
            for (const std::string& t : c.targets)
                if (auto p = hooks.locate(t)) found.push_back(*p);
            if (found.empty()) return false;
            rng_ ^= rng_ >> 12;
            rng_ ^= rng_ << 25;
            rng_ ^= rng_ >> 27;  // xorshift64*
            // The multiplication comes before the shift, so the top 31 bits of the product choose
            // the index: if they hold 7 and three targets were found, 7 % 3 picks the second.
            out = found[(rng_ * 0x2545F4914F6CDD1Dull >> 33) % found.size()];
            return true;
        }
        auto p = hooks.locate(c.targets[0]);
        if (!p) return false;
        out = *p;
        return true;
    };
    glm::vec2 at{0.0f};
    switch (c.kind) {
        case K::Wait:
            if (c.seconds <= 0.0f) return true;  // takes no frame of its own
            phase_ = Phase::Waiting;
            remaining_ = c.seconds;
            return true;
        case K::WaitScene: return hooks.currentScene() == c.scene;
        case K::Click:
        case K::ClickAny:
            if (!where(at)) return false;
            pointer.down(at);
            phase_ = Phase::Releasing;  // up in the next frame
            return true;
        case K::Press:
            if (!where(at)) return false;
            pointer.down(at);
            return true;
        // With nothing held this sets no edge, and the next command may start in the same frame.
        case K::Release: pointer.up(); return true;
        case K::Move:
            moveFrom_ = pointer.position;
            moveTo_ = c.to;
            moveTotal_ = remaining_ = c.seconds;
            releaseAfterMove_ = false;
            if (c.seconds <= 0.0f) {
                pointer.moveTo(c.to);
                return true;
            }
            phase_ = Phase::Moving;
            return true;
        case K::Hold:
            if (!where(at)) return false;
            pointer.down(at);
            phase_ = Phase::Holding;
            remaining_ = c.seconds;
            return true;
        case K::Sweep: {
            // `locateAll` may be left unset, and the sweep then counts as not found; `locate` and
            // `currentScene` are called without such a test and must be set.
            std::vector<glm::vec2> stops = hooks.locateAll ? hooks.locateAll(c.targets[0]) : std::vector<glm::vec2>{};
            if (stops.empty()) return false;
            pointer.down(stops.front());
            // Stored in reverse without the first stop, which the press already covers: stops A,
            // B, C become C, B, and `nextHop` takes B from the back.
            waypoints_.assign(stops.rbegin(), stops.rend() - 1);
            hopSeconds_ = c.seconds;
            releaseAfterMove_ = true;
            if (!nextHop(pointer.position)) phase_ = Phase::Releasing;  // one stop: up in the next frame
            return true;
        }
        case K::Drag:
            // Even a drag of 0 seconds spans three updates: press at the start, arrive at the end,
            // lift.
            pointer.down(c.from);
            moveFrom_ = c.from;
            moveTo_ = c.to;
            moveTotal_ = remaining_ = c.seconds;
            releaseAfterMove_ = true;
            phase_ = Phase::Moving;
            return true;
    }
    return true;
}

bool ScriptPlayer::nextHop(glm::vec2 from) {
    if (waypoints_.empty()) return false;
    moveFrom_ = from;
    moveTo_ = waypoints_.back();
    waypoints_.pop_back();
    moveTotal_ = remaining_ = hopSeconds_;
    phase_ = Phase::Moving;
    return true;
}

void ScriptPlayer::update(float dt, const ScriptHooks& hooks, PointerState& pointer) {
    switch (phase_) {
        case Phase::Idle: break;
        case Phase::Waiting:
            if (!countDown(remaining_, dt)) return;
            phase_ = Phase::Idle;
            // Falls through to the command loop, so what follows a wait starts in the frame the
            // wait ends. Time beyond the end is dropped, not carried over.
            break;
        case Phase::Holding:
            if (!countDown(remaining_, dt)) return;
            pointer.up();
            phase_ = Phase::Idle;
            return;  // the release is this frame's action
        case Phase::Releasing:
            pointer.up();
            phase_ = Phase::Idle;
            return;
        case Phase::Moving: {
            remaining_ -= dt;
            // Clamping keeps the pointer from overshooting. A 0.5 s move at 0.2 s a frame leaves
            // 0.3, 0.1, then -0.1, giving t = 0.4, 0.8, 1. A total of 0 goes straight to 1,
            // avoiding a division by zero.
            float t = moveTotal_ > 0.0f ? 1.0f - std::max(remaining_, 0.0f) / moveTotal_ : 1.0f;
            pointer.moveTo(moveFrom_ + (moveTo_ - moveFrom_) * t);
            if (remaining_ > 1e-6f) return;
            phase_ = Phase::Idle;
            // `waypoints_` is empty for a plain move or drag, because a sweep uses up its stops
            // before the phase returns to idle.
            if (nextHop(moveTo_)) return;  // a sweep glides on to its next stop
            if (releaseAfterMove_) {
                phase_ = Phase::Releasing;  // lift in the next frame, at the end point
            }
            return;
        }
    }
    // Start commands until one needs time; at most one pointer edge per frame.
    while (next_ < commands_.size() && phase_ == Phase::Idle) {
        const InputCommand& c = commands_[next_];
        // After a press the phase is still idle, so this test is what puts the next command off to
        // a later frame.
        if (pointer.pressed || pointer.released) return;
        if (!beginCommand(c, hooks, pointer)) {
            searching_ += dt;
            bool waitsForScene = c.kind == InputCommand::Kind::WaitScene;
            // `searching_` adds up only failed frames: at 0.5 s each, the twentieth reaches the
            // limit. Waiting for a scene has no limit.
            if (!waitsForScene && searching_ >= kFindTimeout) {
                warn("input script line " + std::to_string(c.line) + ": \"" + (c.targets.empty() ? "" : c.targets[0]) +
                     "\" not found; skipped");
                searching_ = 0.0f;
                ++next_;
            }
            return;
        }
        searching_ = 0.0f;
        // Advances as soon as the command has begun, though its phase may still be running;
        // `finished` therefore also checks for the idle phase.
        ++next_;
    }
}

}  // namespace engine
