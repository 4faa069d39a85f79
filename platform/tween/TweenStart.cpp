// Starting tweens and setting their options through TweenBuilder.
#include "platform/tween/TweenRecord.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// Packs a channel, a goal and a duration into a TweenRecord, appends it through add(), and returns
// a builder that carries the engine and the new handle. Nothing reads or writes the animated value
// here: the goal is only stored, and startRecord derives `from` and `to` from it once the delay
// has run out or a completing kill forces the start. Builder options then edit the stored record
// in place, so they belong between the call that made the tween and the update that starts it.
TweenRecord makeRecord(AnyChannel&& channel, const glm::vec4& goal, float duration, TweenShape shape) {
    assert(duration >= 0.0f && "A tween needs a duration of zero or more seconds.");
    TweenRecord record;
    std::visit(
        [&record](auto& c) {
            assert((c.value || c.set) && "A tween channel needs a value address or a set function.");
            record.target = c.target;
            record.value = c.value;
            record.checksAlive = static_cast<bool>(c.alive);
        },
        channel);
    // The cast relies on ValueKind listing its values in the order of AnyChannel's alternatives: a
    // Vec3Channel has index 2, which is ValueKind::Vec3. Changing one order without the other
    // would make in-place reads and writes use the wrong type.
    record.kind = static_cast<ValueKind>(channel.index());
    // A value written in place needs the channel again only for its alive check.
    if (!record.value || record.checksAlive) callsOf(record).channel = std::move(channel);
    record.goal = goal;
    // With this argument order a NaN duration also becomes zero.
    record.duration = std::max(0.0f, duration);
    record.shape = shape;
    return record;
}

TweenShape shapeFor(RotateMode mode) {
    switch (mode) {
        case RotateMode::Shortest: return TweenShape::Slerp;
        case RotateMode::Beyond360: return TweenShape::EulerLerp;
        case RotateMode::Incremental: return TweenShape::LocalTurn;
    }
    return TweenShape::Slerp;
}

}  // namespace

TweenBuilder TweenEngine::to(FloatChannel channel, float target, float duration) {
    glm::vec4 goal(target, 0.0f, 0.0f, 0.0f);
    return {*this, add(makeRecord(std::move(channel), goal, duration, TweenShape::Lerp))};
}

TweenBuilder TweenEngine::to(Vec2Channel channel, glm::vec2 target, float duration) {
    glm::vec4 goal(target, 0.0f, 0.0f);
    return {*this, add(makeRecord(std::move(channel), goal, duration, TweenShape::Lerp))};
}

TweenBuilder TweenEngine::to(Vec3Channel channel, glm::vec3 target, float duration) {
    glm::vec4 goal(target, 0.0f);
    return {*this, add(makeRecord(std::move(channel), goal, duration, TweenShape::Lerp))};
}

TweenBuilder TweenEngine::to(ColorChannel channel, glm::vec4 target, float duration) {
    return {*this, add(makeRecord(std::move(channel), target, duration, TweenShape::Lerp))};
}

// The goal stays in Euler degrees for every mode. From no rotation, 370 degrees about one axis is
// a 10 degree turn with Shortest but the full 370 with Beyond360.
TweenBuilder TweenEngine::rotate(RotationChannel channel, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    glm::vec4 goal(eulerDegrees, 0.0f);
    return {*this, add(makeRecord(std::move(channel), goal, duration, shapeFor(mode)))};
}

// `amount` is an offset from the start value, not an end point; the swing fades to nothing, so the
// value settles back where it began.
TweenBuilder TweenEngine::punch(Vec3Channel channel, glm::vec3 amount, float duration, int vibrato, float elasticity) {
    assert(vibrato >= 1 && "A punch needs at least one swing (vibrato >= 1).");
    TweenRecord record = makeRecord(std::move(channel), glm::vec4(amount, 0.0f), duration, TweenShape::Punch);
    record.shapeCount = std::max(1, vibrato);
    record.shapeParam = std::clamp(elasticity, 0.0f, 1.0f);
    return {*this, add(std::move(record))};
}

TweenBuilder TweenEngine::jump(Vec3Channel channel, glm::vec3 end, float jumpPower, int jumpCount, float duration) {
    assert(jumpCount >= 1 && "A jump tween needs at least one hop.");
    TweenRecord record = makeRecord(std::move(channel), glm::vec4(end, 0.0f), duration, TweenShape::Jump);
    record.shapeCount = std::max(1, jumpCount);
    // Added to y on top of the blend. With two hops the peaks fall at raw progress 0.25 and 0.75,
    // whatever the ease.
    record.shapeParam = jumpPower;
    return {*this, add(std::move(record))};
}

// ---- Options --------------------------------------------------------------------------------

namespace {

// Null (after the assert) when the tween has already ended, so release builds stay safe.
TweenRecord* unstartedRecord(TweenRecord* record) {
    assert(record && "Tween options were set on a tween that has already ended.");
    assert((!record || !record->started) && "Set a tween's options before the update that starts it.");
    return record;
}

}  // namespace

// Each option looks the record up again by handle, since starting another tween may have moved the
// vector.
TweenBuilder& TweenBuilder::ease(Ease ease) {
    if (TweenRecord* record = unstartedRecord(engine_.find(handle_))) record->ease = ease;
    return *this;
}

TweenBuilder& TweenBuilder::delay(float seconds) {
    assert(seconds >= 0.0f && "A tween delay must be zero or more seconds.");
    if (TweenRecord* record = unstartedRecord(engine_.find(handle_))) { record->delayLeft = std::max(0.0f, seconds); }
    return *this;
}

TweenBuilder& TweenBuilder::loops(int count, LoopType type) {
    assert((count >= 1 || count == -1) && "Tween loops are a count of 1 or more, or -1 forever.");
    if (TweenRecord* record = unstartedRecord(engine_.find(handle_))) {
        // The count is total runs, so 3 leaves two after the first.
        record->loops = count < 0 ? -1 : std::max(1, count);
        record->loopType = type;
    }
    return *this;
}

TweenBuilder& TweenBuilder::onComplete(std::function<void()> callback) {
    if (TweenRecord* record = unstartedRecord(engine_.find(handle_))) {
        // An empty callback never creates a box, and clears only the function because the box may
        // also hold the channel.
        if (callback) callsOf(*record).onComplete = std::move(callback);
        else if (record->calls) record->calls->onComplete = nullptr;
    }
    return *this;
}

}  // namespace engine
