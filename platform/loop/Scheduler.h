// Scheduler: timed calls and routines on the game clock.
//
// Both belong to an owner (a behaviour's id); ending an owner ends everything it scheduled.
// runDue() is called once a frame, after the frame hooks: it runs every timed call and resumes
// every routine whose time has come, in the order they were scheduled.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/loop/Routine.h"

namespace engine {

using OwnerId = uint64_t;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The clock, set by the frame loop before each frame.
    void setClock(double seconds, uint64_t frame) {
        now_ = seconds;
        frame_ = frame;
    }
    double now() const { return now_; }
    uint64_t frame() const { return frame_; }

    // Runs `call` once `delaySeconds` of game time have passed.
    void callLater(OwnerId owner, float delaySeconds, std::function<void()> call);

    // Runs the routine up to its first co_await, then keeps it until it ends.
    void start(OwnerId owner, Routine routine);

    // Ends every timed call and routine of this owner.
    void endOwner(OwnerId owner);
    void endRoutines(OwnerId owner);  // its routines only; timed calls stay

    // Wraps every timed call and routine resume, so the world can tell whose code is running.
    using Dispatch = std::function<void(OwnerId, const std::function<void()>&)>;
    void setDispatch(Dispatch d) { dispatch_ = std::move(d); }
    void endAll();

    // Runs what is due now. Work scheduled while this runs waits for a later frame, except
    // routines started here, which run to their first co_await at once.
    void runDue();

    size_t pendingCalls() const { return calls_.size(); }
    size_t liveRoutines() const;

private:
    struct TimedCall {
        OwnerId owner;
        double dueAt;
        uint64_t order;
        std::function<void()> call;
    };
    struct RoutineSlot {
        OwnerId owner;
        Routine::Handle handle;
        bool ended = false;  // ended while the scheduler was running; destroyed at the next prune
    };
    bool isDue(const Routine::promise_type& p) const;
    void pruneFinished();
    void finishRun();

    double now_ = 0.0;
    uint64_t frame_ = 0;
    uint64_t nextOrder_ = 0;
    std::vector<TimedCall> calls_;
    std::vector<RoutineSlot> routines_;
    std::vector<OwnerId> endedWhileRunning_;
    Dispatch dispatch_;
    void runAs(OwnerId owner, const std::function<void()>& fn) { dispatch_ ? dispatch_(owner, fn) : fn(); }
    int runDepth_ = 0;  // > 0 while a timed call or routine of ours is running
};

}  // namespace engine
