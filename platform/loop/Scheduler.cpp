#include "platform/loop/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {

// Float durations written in scenes (0.1 + 0.1 + ...) must not miss their frame by a rounding error.
static constexpr double kDueEpsilon = 1e-6;

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    assert(p.scheduler && "A routine can only wait once the scheduler has started it.");
    p.waitingFrame = false;
    p.resumeAt = p.scheduler->now() + seconds;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    assert(p.scheduler && "A routine can only wait once the scheduler has started it.");
    p.waitingFrame = true;
    p.resumeFrame = p.scheduler->frame() + 1;
}

Scheduler::~Scheduler() { endAll(); }

void Scheduler::callLater(OwnerId owner, float delaySeconds, std::function<void()> call) {
    calls_.push_back(TimedCall{owner, now_ + delaySeconds, nextOrder_++, std::move(call)});
}

void Scheduler::start(OwnerId owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().scheduler = this;
    routines_.push_back(RoutineSlot{owner, h});
    ++runDepth_;
    h.resume();  // the caller is already inside its owner's scope
    if (--runDepth_ == 0) finishRun();
}

void Scheduler::endOwner(OwnerId owner) {
    std::erase_if(calls_, [owner](const TimedCall& c) { return c.owner == owner; });
    // While running, the routine being resumed may be the one that ended its own owner, so
    // routines are only marked here and destroyed once nothing is running.
    for (auto& r : routines_)
        if (r.owner == owner) r.ended = true;
    if (runDepth_ > 0) endedWhileRunning_.push_back(owner);
    else pruneFinished();
}

void Scheduler::endRoutines(OwnerId owner) {
    for (auto& r : routines_)
        if (r.owner == owner) r.ended = true;
    if (runDepth_ == 0) pruneFinished();
}

void Scheduler::endAll() {
    calls_.clear();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
}

bool Scheduler::isDue(const Routine::promise_type& p) const {
    return p.waitingFrame ? frame_ >= p.resumeFrame : now_ + kDueEpsilon >= p.resumeAt;
}

void Scheduler::runDue() {
    ++runDepth_;
    // Timed calls: take the due ones out first, so a call that schedules another cannot run
    // it in the same frame, and a call that ends its owner's other calls is respected.
    std::vector<TimedCall> due;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (now_ + kDueEpsilon >= it->dueAt) {
            due.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const TimedCall& a, const TimedCall& b) {
        return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
    });
    for (auto& c : due) {
        // A call earlier in this batch may have ended the owner of a later one.
        auto& ended = endedWhileRunning_;
        if (std::find(ended.begin(), ended.end(), c.owner) == ended.end()) runAs(c.owner, c.call);
    }

    // Routines: index loop, since resuming one may start others (appended, run already).
    size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h || h.done() || routines_[i].ended) continue;
        if (isDue(h.promise())) runAs(routines_[i].owner, [h]() mutable { h.resume(); });
    }
    if (--runDepth_ == 0) finishRun();
}

void Scheduler::finishRun() {
    endedWhileRunning_.clear();
    pruneFinished();
}

void Scheduler::pruneFinished() {
    for (auto& r : routines_) {
        if (r.handle && (r.ended || r.handle.done())) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    std::erase_if(routines_, [](const RoutineSlot& r) { return !r.handle; });
}

size_t Scheduler::liveRoutines() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (r.handle && !r.ended && !r.handle.done()) ++n;
    return n;
}

}  // namespace engine
