// The tween engine: storage, the update pass, kill / pause.
//
// Tweens live in one vector in the order they were started; a slot table maps handles to
// positions. Killing or finishing a tween only marks it retired and frees its slot (so its
// handle goes stale at once); retired records are squeezed out once no engine call that runs
// user code is under way. That way callbacks may start and kill tweens in the middle of a
// pass: indices stay valid, new tweens sit past the end of the vector, where the same pass
// reaches them, and the functions being run live in boxes that do not move. The vector itself
// may grow while user code runs, so no reference to a record is held across a call into it.
//
// Time: every record keeps the clock time up to which it has counted (`clock`), stamped when
// it starts. An update moves each record from its own clock to the engine's, so a tween
// started by a completion callback, stamped with that completion's time, carries the rest of
// the frame into its first update.
#include "platform/tween/TweenRecord.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

// Float frame times summed over a loop drift by a few ulps; a loop ends when it is this
// close (seconds) so a rounding error never costs a frame.
constexpr double kTimeEpsilon = 1e-6;

// A frame longer than this (seconds, about thirty years) is taken as this long, so that even
// an infinite frame time finishes every finite tween and leaves looping ones well defined.
constexpr double kLongestFrame = 1e9;

// Tweens started by completion callbacks run in the update that started them; past this many
// in one update (a chain of empty tweens that restarts itself for ever) the rest wait for the
// next update, so one update always ends.
constexpr std::size_t kMostStartedPerUpdate = 100000;

}  // namespace

// Held by every engine call that may run user code. Squeezing out retired records waits
// for the outermost one, so no index or reference held further up the stack goes stale.
class TweenEngine::Busy {
public:
    explicit Busy(TweenEngine& engine) : engine_(engine) { ++engine_.busy_; }
    ~Busy() {
        if (--engine_.busy_ == 0) engine_.removeRetired();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenEngine& engine_;
};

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
    record.clock = startTime_;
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
    if (record.calls) record.calls->onComplete = nullptr;  // let go of what it captured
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

void TweenEngine::setClock(double seconds) {
    assert(busy_ == 0 && "TweenEngine::setClock was called from inside a tween callback.");
    if (seconds > now_) now_ = seconds;  // NaN and going back leave the clock where it is
    startTime_ = now_;
}

void TweenEngine::update(float dt) {
    assert(dt >= 0.0f && "TweenEngine::update needs a frame time of zero or more seconds.");
    double step = dt > 0.0f ? std::min(static_cast<double>(dt), kLongestFrame) : 0.0;  // NaN too
    setClock(now_ + step);
    update();
}

void TweenEngine::update() {
    assert(busy_ == 0 && "TweenEngine::update was called from inside a tween callback.");
    Busy busy(*this);
    const std::size_t before = tweens_.size();
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (i >= before + kMostStartedPerUpdate) break;
        advance(static_cast<std::uint32_t>(i));
    }
}

namespace {

// Moves a record on by whole loops: the yoyo direction follows loopsDone, Incremental moves
// its end points.
void skipLoops(TweenRecord& record, std::int64_t loops) {
    record.loopsDone += loops;
    if (record.loopType == LoopType::Incremental) shiftIncrementalLoops(record, loops);
}

}  // namespace

// Nothing is squeezed out while busy, so `index` stays this record's; user code called here
// (alive, get, set, the callback) may retire it or move the vector, hence the record is
// looked up again after each call.
void TweenEngine::advance(std::uint32_t index) {
    if (tweens_[index].retired) return;
    if (tweens_[index].checksAlive) {
        if (!isTargetAlive(tweens_[index])) {
            retire(index);
            return;
        }
        if (tweens_[index].retired) return;
    }
    TweenRecord* record = &tweens_[index];
    double dt = std::max(0.0, now_ - record->clock);
    record->clock = now_;
    if (record->paused) return;
    if (!record->started) {
        if (record->delayLeft > dt + kTimeEpsilon) {
            record->delayLeft -= dt;
            return;
        }
        dt = std::max(0.0, dt - record->delayLeft);
        record->delayLeft = 0.0;
        const glm::vec4 current = readRecord(*record);
        record = &tweens_[index];
        startRecord(*record, current);
        if (record->retired) return;
    }
    record->elapsed += dt;
    while (record->elapsed >= record->duration - kTimeEpsilon) {
        std::int64_t loopsLeft = record->loops - 1 - record->loopsDone;  // after this one
        if (record->loops >= 0 && loopsLeft <= 0) {
            // It ended this long before the clock's time; what follows from it starts there.
            double overshoot = std::max(0.0, record->elapsed - record->duration);
            finish(index, now_ - overshoot);
            return;
        }
        if (record->duration <= kTimeEpsilon) {  // endless empty loops: one per update
            record->elapsed = 0.0;
            skipLoops(*record, 1);
            break;
        }
        // All the loops a long frame covers in one step, stopping short of the last so that
        // it ends through finish().
        auto passed = static_cast<std::int64_t>(std::floor((record->elapsed + kTimeEpsilon) / record->duration));
        passed = std::max<std::int64_t>(1, passed);
        if (record->loops >= 0) passed = std::min(passed, loopsLeft);
        double skipped = static_cast<double>(passed) * record->duration;
        record->elapsed = std::max(0.0, record->elapsed - skipped);
        skipLoops(*record, passed);
    }
    float loopT = record->duration > 0.0f ? static_cast<float>(std::min(1.0, record->elapsed / record->duration)) : 1.0f;
    writeRecord(*record, sampleRecord(*record, loopT));
}

// Writes the end of the current loop, retires the tween, then runs its callback: by then
// the tween is gone, so the callback may kill, restart or replace it freely. Tweens the
// callback starts start at `endedAt`.
void TweenEngine::finish(std::uint32_t index, double endedAt) {
    writeRecord(tweens_[index], sampleRecord(tweens_[index], 1.0f));
    TweenRecord& record = tweens_[index];
    if (record.retired) return;  // its own setter killed it
    std::function<void()> callback;
    if (record.calls) callback = std::move(record.calls->onComplete);
    retire(index);
    if (!callback) return;
    double outer = startTime_;
    startTime_ = endedAt;
    callback();
    startTime_ = outer;
}

void TweenEngine::complete(std::uint32_t index) {
    if (tweens_[index].retired) return;
    if (!isTargetAlive(tweens_[index])) {
        retire(index);
        return;
    }
    if (tweens_[index].retired) return;
    if (!tweens_[index].started) {
        const glm::vec4 current = readRecord(tweens_[index]);
        startRecord(tweens_[index], current);
    }
    TweenRecord& record = tweens_[index];
    if (record.retired) return;
    if (record.loops >= 0) skipLoops(record, record.loops - 1 - record.loopsDone);
    finish(index, startTime_);  // a kill ends it now
}

// ---- Kill and pause -------------------------------------------------------------------------

void TweenEngine::kill(TweenHandle handle, bool complete) {
    if (!find(handle)) return;
    Busy busy(*this);
    std::uint32_t index = slots_[handle.slot].index;
    if (complete) this->complete(index);
    else retire(index);
}

// Only tweens that exist now: ones started by completion callbacks along the way survive.
void TweenEngine::killTarget(std::uint64_t target, bool complete) {
    Busy busy(*this);
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tweens_[i].retired || tweens_[i].target != target) continue;
        if (complete) this->complete(static_cast<std::uint32_t>(i));
        else retire(static_cast<std::uint32_t>(i));
    }
}

void TweenEngine::killAll() {
    Busy busy(*this);
    for (std::size_t i = 0; i < tweens_.size(); ++i) retire(static_cast<std::uint32_t>(i));
}

void TweenEngine::pause(TweenHandle handle) {
    if (TweenRecord* record = find(handle)) record->paused = true;
}

void TweenEngine::play(TweenHandle handle) {
    if (TweenRecord* record = find(handle)) record->paused = false;
}

void TweenEngine::pauseTarget(std::uint64_t target) {
    for (auto& record : tweens_) {
        if (!record.retired && record.target == target) record.paused = true;
    }
}

void TweenEngine::playTarget(std::uint64_t target) {
    for (auto& record : tweens_) {
        if (!record.retired && record.target == target) record.paused = false;
    }
}

bool TweenEngine::isActive(TweenHandle handle) const { return find(handle) != nullptr; }

bool TweenEngine::isPaused(TweenHandle handle) const {
    const TweenRecord* record = find(handle);
    return record && record->paused;
}

}  // namespace engine
