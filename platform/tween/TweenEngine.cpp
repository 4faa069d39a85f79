// The tween engine: storage, the update pass, kill / pause.
//
// Tweens live in one dense vector in the order they were started; a slot table maps handles
// to positions. Killing or finishing a tween only marks it retired and frees its slot (so
// its handle goes stale at once); retired records are squeezed out after the update pass.
// That way user callbacks may start and kill tweens while the pass is running: nothing is
// moved under the loop, and new tweens sit past the end the pass captured.
#include "platform/tween/TweenRecord.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// Float frame times summed over a loop drift by a few ulps; a loop ends when it is this
// close (seconds) so a rounding error never costs a frame.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

// ---- Storage --------------------------------------------------------------------------------

TweenHandle TweenEngine::add(TweenRecord&& record) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{0, 1});
    }
    slots_[slot].index = static_cast<std::uint32_t>(tweens_.size());
    record.slot = slot;
    tweens_.push_back(std::move(record));
    ++liveCount_;
    return TweenHandle{slot, slots_[slot].generation};
}

const TweenRecord* TweenEngine::find(TweenHandle handle) const {
    if (handle.isNull() || handle.slot >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.slot];
    if (slot.generation != handle.generation) return nullptr;
    return &tweens_[slot.index];
}

TweenRecord* TweenEngine::find(TweenHandle handle) {
    return const_cast<TweenRecord*>(static_cast<const TweenEngine*>(this)->find(handle));
}

void TweenEngine::retire(std::uint32_t index) {
    TweenRecord& record = tweens_[index];
    if (record.retired) return;
    record.retired = true;
    Slot& slot = slots_[record.slot];
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    freeSlots_.push_back(record.slot);
    --liveCount_;
}

// Stable, so update order stays start order.
void TweenEngine::removeRetired() {
    if (static_cast<std::size_t>(liveCount_) == tweens_.size()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].retired) continue;
        if (kept != i) tweens_[kept] = std::move(tweens_[i]);
        slots_[tweens_[kept].slot].index = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(kept), tweens_.end());
}

// ---- Update ---------------------------------------------------------------------------------

void TweenEngine::update(float dt) {
    assert(!updating_ && "TweenEngine::update was called from inside a tween callback.");
    assert(dt >= 0.0f && "TweenEngine::update needs a frame time of zero or more seconds.");
    updating_ = true;
    std::size_t count = tweens_.size();    // tweens started by callbacks wait for the next update
    for (std::size_t i = 0; i < count; ++i) advance(static_cast<std::uint32_t>(i), dt);
    updating_ = false;
    removeRetired();
}

// Records are reached by index, never by a reference held across user code: a callback or
// getter may start tweens and so grow the vector.
void TweenEngine::advance(std::uint32_t index, double dt) {
    if (tweens_[index].retired) return;
    if (!isTargetAlive(tweens_[index])) {
        retire(index);
        return;
    }
    if (tweens_[index].paused) return;
    if (!tweens_[index].started) {
        TweenRecord& waiting = tweens_[index];
        if (waiting.delayLeft > dt + kTimeEpsilon) {
            waiting.delayLeft -= dt;
            return;
        }
        dt = std::max(0.0, dt - waiting.delayLeft);
        waiting.delayLeft = 0.0;
        startRecord(waiting);
    }
    TweenRecord& record = tweens_[index];
    record.elapsed += dt;
    while (record.elapsed >= record.duration - kTimeEpsilon) {
        bool lastLoop = record.loops >= 0 && record.loopsDone + 1 >= record.loops;
        if (lastLoop) {
            finish(index);
            return;
        }
        record.elapsed = std::max(0.0, record.elapsed - record.duration);
        ++record.loopsDone;
        if (record.loopType == LoopType::Incremental) shiftIncrementalLoop(record);
        if (record.duration <= kTimeEpsilon) break;    // endless empty loops: one per update
    }
    float loopT = record.duration > 0.0f
                      ? static_cast<float>(std::min(1.0, record.elapsed / record.duration))
                      : 1.0f;
    writeRecord(record, sampleRecord(record, loopT));
}

// Writes the end of the current loop, retires the tween, then runs its callback: by then
// the tween is gone, so the callback may kill, restart or replace it freely.
void TweenEngine::finish(std::uint32_t index) {
    writeRecord(tweens_[index], sampleRecord(tweens_[index], 1.0f));
    std::function<void()> callback = std::move(tweens_[index].onComplete);
    retire(index);
    if (callback) callback();
}

void TweenEngine::complete(std::uint32_t index) {
    TweenRecord& record = tweens_[index];
    if (record.retired) return;
    if (!isTargetAlive(record)) {
        retire(index);
        return;
    }
    if (!record.started) startRecord(tweens_[index]);
    TweenRecord& started = tweens_[index];
    while (started.loops >= 0 && started.loopsDone + 1 < started.loops) {
        ++started.loopsDone;
        if (started.loopType == LoopType::Incremental) shiftIncrementalLoop(started);
    }
    finish(index);
}

// ---- Kill and pause -------------------------------------------------------------------------

void TweenEngine::kill(TweenHandle handle, bool complete) {
    if (!find(handle)) return;
    std::uint32_t index = slots_[handle.slot].index;
    if (complete) this->complete(index);
    else retire(index);
}

// Only tweens that exist now: ones started by completion callbacks along the way survive.
void TweenEngine::killTarget(std::uint64_t target, bool complete) {
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tweens_[i].retired || targetOf(tweens_[i]) != target) continue;
        if (complete) this->complete(static_cast<std::uint32_t>(i));
        else retire(static_cast<std::uint32_t>(i));
    }
}

void TweenEngine::killAll() {
    for (std::size_t i = 0; i < tweens_.size(); ++i) retire(static_cast<std::uint32_t>(i));
    if (!updating_) removeRetired();
}

void TweenEngine::pause(TweenHandle handle) {
    if (TweenRecord* record = find(handle)) record->paused = true;
}

void TweenEngine::play(TweenHandle handle) {
    if (TweenRecord* record = find(handle)) record->paused = false;
}

void TweenEngine::pauseTarget(std::uint64_t target) {
    for (TweenRecord& record : tweens_) {
        if (!record.retired && targetOf(record) == target) record.paused = true;
    }
}

void TweenEngine::playTarget(std::uint64_t target) {
    for (TweenRecord& record : tweens_) {
        if (!record.retired && targetOf(record) == target) record.paused = false;
    }
}

bool TweenEngine::isActive(TweenHandle handle) const { return find(handle) != nullptr; }

bool TweenEngine::isPaused(TweenHandle handle) const {
    const TweenRecord* record = find(handle);
    return record && record->paused;
}

}  // namespace engine
