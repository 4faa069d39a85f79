// Routines: resumable sequences written as C++20 coroutines.
//
//   Routine Blink(Ref<Entity> e) {
//       e->setActive(false);
//       co_await wait(0.5f);      // game seconds
//       e->setActive(true);
//       co_await nextFrame();
//   }
//   behaviour.startRoutine(Blink(lamp));
//
// A routine runs at once up to its first co_await, then the Scheduler resumes it when what it
// waits for is due. It is owned by the behaviour that started it and ends with it.
//
// g++ 12 double-destroys a capturing lambda passed as a temporary inside a co_await expression:
// name the lambda first, then move it in.
#pragma once

#include "platform/loop/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Scheduler;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        double resumeAt = 0.0;     // game seconds; used while waitingFrame is false
        uint64_t resumeFrame = 0;  // frame number; used while waitingFrame is true
        bool waitingFrame = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// co_await wait(seconds): resumes on the first frame at which that many game seconds have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await nextFrame(): resumes in the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return WaitSeconds{seconds}; }
inline WaitFrame nextFrame() { return WaitFrame{}; }

}  // namespace engine
