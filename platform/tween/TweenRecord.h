// Insides of the tween engine: one record per tween and the maths that turns progress into
// a value. Not for use outside platform/tween.
//
// A record is plain data, kept by value in one vector so a pass over the tweens walks memory
// in order: times, end points, the ease and shape as enums, and the value's address when the
// channel gave one. What goes through user code (get, set, alive, the completion callback)
// lives in a boxed TweenCalls beside it, made only for tweens that need it, so a tween that
// writes its value in place runs no std::function and no std::visit in its step.
#pragma once

#include "platform/tween/EaseCurve.h"

#include <memory>
#include <variant>

namespace engine {

using AnyChannel = std::variant<FloatChannel, Vec2Channel, Vec3Channel, ColorChannel, RotationChannel>;

// Which type the value has, in the order of AnyChannel's alternatives.
enum class ValueKind : std::uint8_t { Float, Vec2, Vec3, Color, Rotation };

// How progress becomes a value. `from` and `to` are filled when the tween starts; every value
// kind is held in a vec4 (a quaternion as x, y, z, w) so one record fits all.
enum class TweenShape : std::uint8_t {
    Lerp,       // from -> to
    Slerp,      // quaternion from -> to, the short way
    EulerLerp,  // Euler degrees from -> to, literally; written as a quaternion
    LocalTurn,  // quaternion from, turned by the Euler degrees in `to` about its own axes
    Punch,      // from + to * decaying swing
    Jump        // from -> to with hops of height shapeParam along y
};

// The parts of a tween that call user code. Boxed, so a function stays where it is while it
// runs even when the records' vector grows under it (a callback starting tweens); freed only
// when retired records are squeezed out, never while engine code that called it is on the stack.
struct TweenCalls {
    AnyChannel channel;  // get and set used when the record has no value address
    std::function<void()> onComplete;
};

struct TweenRecord {
    glm::vec4 goal{0.0f};  // what the caller asked for; becomes `to` at start
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    double delayLeft = 0.0;             // seconds; double so long tweens keep frame-exact timing
    double elapsed = 0.0;               // seconds into the current loop
    double clock = 0.0;                 // game time up to which this tween has counted its time
    std::int64_t loopsDone = 0;         // wide, so a forever loop much shorter than a frame never wraps
    std::uint64_t target = 0;           // the channel's key, for killTarget / pauseTarget
    void* value = nullptr;              // the value itself (of type `kind`), read and written in place
    std::unique_ptr<TweenCalls> calls;  // null when the value is in place and nothing else is set
    float duration = 0.0f;              // seconds, one loop
    float shapeParam = 0.0f;            // punch elasticity or jump height
    int shapeCount = 0;                 // punch swings or jump hops
    int loops = 1;                      // -1 = forever
    std::uint32_t slot = 0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    TweenShape shape = TweenShape::Lerp;
    ValueKind kind = ValueKind::Float;
    bool checksAlive = false;  // the channel has an alive function
    bool started = false;
    bool paused = false;
    bool retired = false;  // killed or finished; removed after the update pass
};

// The record's user calls, made on first need (a completion callback set on an in-place tween).
TweenCalls& callsOf(TweenRecord& record);

bool isTargetAlive(const TweenRecord& record);

// The value now, read in place or through the channel's get (user code: see writeRecord).
glm::vec4 readRecord(const TweenRecord& record);
// Fills from / to from the value the tween starts at.
void startRecord(TweenRecord& record, const glm::vec4& current);
// The shapes other than a straight blend, at raw progress t and eased progress k.
glm::vec4 sampleShape(const TweenRecord& record, float t, float k);
// Writes through the channel's set: user code, so the record may move meanwhile, and callers
// find it again by index afterwards.
void writeThroughChannel(const TweenRecord& record, const glm::vec4& value);

// Value at progress `loopT` (0..1 in time) of the current loop, yoyo direction included.
// Inline with the blend, which nearly every tween is, so an update's loop runs it in place.
inline glm::vec4 sampleRecord(const TweenRecord& record, float loopT) {
    bool backwards = record.loopType == LoopType::Yoyo && (record.loopsDone & 1) != 0;
    float t = backwards ? 1.0f - loopT : loopT;
    float k = ease::pinned(record.ease, t);
    if (record.shape == TweenShape::Lerp) return glm::mix(record.from, record.to, k);
    return sampleShape(record, t, k);
}

// Writes in place, or through the channel (see writeThroughChannel).
inline void writeRecord(const TweenRecord& record, const glm::vec4& value) {
    if (!record.value) {
        writeThroughChannel(record, value);
        return;
    }
    switch (record.kind) {
        case ValueKind::Float: *static_cast<float*>(record.value) = value.x; return;
        case ValueKind::Vec2: *static_cast<glm::vec2*>(record.value) = glm::vec2(value); return;
        case ValueKind::Vec3: *static_cast<glm::vec3*>(record.value) = glm::vec3(value); return;
        case ValueKind::Color: *static_cast<glm::vec4*>(record.value) = value; return;
        case ValueKind::Rotation:  // stored x, y, z, w
            *static_cast<glm::quat*>(record.value) = glm::quat(value.w, value.x, value.y, value.z);
            return;
    }
}
// Moves from / to on by `loops` changes, for Incremental loops.
void shiftIncrementalLoops(TweenRecord& record, std::int64_t loops);

}  // namespace engine
