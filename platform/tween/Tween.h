// Tweens: animate one value over time with an ease, a delay and loops.
//
// Usage
//
//   engine::TweenEngine tweens;
//   float alpha = 0.0f;
//   engine::FloatChannel fade;
//   fade.target = 42;                                   // key for killTarget / pauseTarget
//   fade.value = &alpha;                                // or get and set functions
//   fade.alive = [&] { return buttonStillExists; };     // optional; empty means always alive
//
//   engine::TweenHandle handle = tweens.to(fade, 1.0f, 0.5f)
//                                    .ease(engine::Ease::OutBack)
//                                    .delay(1.0f)
//                                    .loops(2, engine::LoopType::Yoyo)
//                                    .onComplete([] { /* called once, after the last write */ });
//   every frame:  tweens.update(frameSeconds);
//
// or, in a frame loop that starts tweens between moving its clock and updating them:
//
//   tweens.setClock(gameSeconds);   // at the start of the frame
//   ...                             // frame hooks, input: tweens started here start now
//   tweens.update();                // brings every tween to that time
//
// Rules worth knowing
// - Time is exact: a tween of length d (after its delay) started at clock time t ends in the
//   first update at or after t + d. A tween started from another's completion callback starts
//   at that completion's exact time, so a chain keeps the remainder of the frame, and it
//   advances in the same update. One started from anywhere else during update() (a setter, a
//   getter) starts at the clock's time.
// - The start value is read through `get` when the tween starts, i.e. in the first update
//   after its delay. Options (ease, delay, loops, callback) are set before that first update.
// - The default ease is OutQuad. Eases are exact at both ends, so the last value written is
//   exactly the target (or the start, for a yoyo that ends going back).
// - A loop ends in the update that reaches its duration (within a microsecond), and time
//   left over carries into the next loop. One long frame runs all the loops it covers in a
//   single step, so any frame time (even infinity) ends finite tweens on their last value.
// - The completion callback runs only when a tween ends on its own, or is killed with
//   complete = true. Killed tweens and tweens whose `alive` turned false end silently.
// - Callbacks may start, kill and pause tweens; so may a channel's get, set and alive.
//   isActive() is already false for a tween inside its own completion callback. Calling
//   update() from a callback is a mistake (it asserts).
// - A paused tween's clock stands still: it goes on from where it was when played again.
// - Tweens update in the order they were started, so of two tweens writing one value the
//   later one wins.
// - Rotations: targets are Euler angles in degrees, XYZ as in glm::quat(glm::radians(euler)).
//   Shortest slerps the short way; Beyond360 interpolates the angles literally, from the
//   start's Euler angles (the decomposition nearest the target), so 0 -> 360 is a full turn;
//   Incremental turns by the given angles about the start's own axes.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// ---- Eases --------------------------------------------------------------------------------

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,  // overshoot 1.70158
    InElastic,
    OutElastic,
    InOutElastic,  // amplitude 1, period 0.3 (0.45 for InOut)
    InBounce,
    OutBounce,
    InOutBounce,
    SmoothStep,  // 3t^2 - 2t^3: gentle at both ends, never overshoots
    Count
};

constexpr int kEaseCount = static_cast<int>(Ease::Count);

// t is clamped to [0, 1]; the result is exactly 0 at t = 0 and exactly 1 at t = 1.
float applyEase(Ease ease, float t);

// "OutQuad" and so on, for scene files and messages.
const char* easeName(Ease ease);
std::optional<Ease> findEase(std::string_view name);

// ---- Channels: how a tween reads and writes its value ---------------------------------------

// Either `value`, the address of the value itself (read and written in place: the cheap way,
// for a value that stays where it is while the tween runs, or whose alive check says when it
// is gone), or `get` and `set` for a value that needs work to read or write.
template <class Value>
struct TweenChannel {
    std::uint64_t target = 0;               // groups tweens for killTarget / pauseTarget
    Value* value = nullptr;                 // when given, get and set are not used
    std::function<Value()> get;             // read once, when the tween starts
    std::function<void(const Value&)> set;  // called every update while the tween runs
    std::function<bool()> alive;            // empty = always alive; false ends it silently
};

using FloatChannel = TweenChannel<float>;
using Vec2Channel = TweenChannel<glm::vec2>;
using Vec3Channel = TweenChannel<glm::vec3>;
using ColorChannel = TweenChannel<glm::vec4>;
using RotationChannel = TweenChannel<glm::quat>;

enum class LoopType : std::uint8_t {
    Restart,     // every loop runs start -> end again
    Yoyo,        // odd loops run back, end -> start
    Incremental  // every loop adds the change again: start + change * (loop + 1)
};

enum class RotateMode : std::uint8_t { Shortest, Beyond360, Incremental };

// Index plus generation: a handle to a finished or killed tween reads as inactive, even after
// its slot is reused. The default handle is null.
struct TweenHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 is never issued
    bool isNull() const { return generation == 0; }
};

class TweenEngine;

// Returned by the start functions; sets the options of the tween it was made for.
class TweenBuilder {
public:
    TweenBuilder(TweenEngine& engine, TweenHandle handle) : engine_(engine), handle_(handle) {}
    TweenBuilder& ease(Ease ease);
    TweenBuilder& delay(float seconds);
    TweenBuilder& loops(int count, LoopType type = LoopType::Restart);  // -1 = forever
    TweenBuilder& onComplete(std::function<void()> callback);
    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    TweenEngine& engine_;
    TweenHandle handle_;
};

struct TweenRecord;  // the insides, in TweenRecord.h

// ---- The engine ----------------------------------------------------------------------------

class TweenEngine {
public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Durations in seconds; a duration of 0 jumps to the target in the first update.
    TweenBuilder to(FloatChannel channel, float target, float duration);
    TweenBuilder to(Vec2Channel channel, glm::vec2 target, float duration);
    TweenBuilder to(Vec3Channel channel, glm::vec3 target, float duration);
    TweenBuilder to(ColorChannel channel, glm::vec4 target, float duration);
    TweenBuilder rotate(RotationChannel channel, glm::vec3 eulerDegrees, float duration,
                        RotateMode mode = RotateMode::Shortest);
    // Shakes the value by `amount` and settles back on the start. vibrato = swings over the
    // duration; elasticity 0..1 = how far the swings go behind the start (0 = never).
    TweenBuilder punch(Vec3Channel channel, glm::vec3 amount, float duration, int vibrato = 10, float elasticity = 1.0f);
    // Moves to `end` in `jumpCount` hops, each `jumpPower` high (along y). The ease shapes the
    // horizontal progress; each hop is a plain parabola in time.
    TweenBuilder jump(Vec3Channel channel, glm::vec3 end, float jumpPower, int jumpCount, float duration);

    // The clock, in seconds; it only moves forward. Tweens started after this call start at
    // this time.
    void setClock(double seconds);
    double clock() const { return now_; }
    // Brings every tween to the clock's time.
    void update();
    // Moves the clock on by dt seconds, then updates.
    void update(float dt);

    // complete = true writes the end value (of the last loop; of the current loop for a
    // tween that loops forever) and runs the completion callback.
    void kill(TweenHandle handle, bool complete = false);
    void killTarget(std::uint64_t target, bool complete = false);
    void killAll();
    void pause(TweenHandle handle);
    void play(TweenHandle handle);
    void pauseTarget(std::uint64_t target);
    void playTarget(std::uint64_t target);

    bool isActive(TweenHandle handle) const;  // true from start until finished or killed
    bool isPaused(TweenHandle handle) const;
    int count() const { return liveCount_; }

private:
    friend class TweenBuilder;
    struct Slot {
        std::uint32_t index = 0;       // position in tweens_ while in use
        std::uint32_t generation = 0;  // bumped on free; matches live handles only
    };
    class Busy;  // marks a stretch that calls user code; see TweenEngine.cpp

    TweenHandle add(TweenRecord&& record);
    TweenRecord* find(TweenHandle handle);
    const TweenRecord* find(TweenHandle handle) const;
    void retire(std::uint32_t index);
    void finish(std::uint32_t index, double endedAt);
    void advance(std::uint32_t index);
    void complete(std::uint32_t index);
    void removeRetired();

    // By value, in start order: an update walks them in memory order. User code may start
    // tweens and so move them, so code that calls it finds its record again by index.
    std::vector<TweenRecord> tweens_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    int liveCount_ = 0;
    int busy_ = 0;            // nesting depth of engine calls that run user code
    double now_ = 0.0;        // the clock
    double startTime_ = 0.0;  // when a tween started now starts: the clock, or a completion's time
};

}  // namespace engine
