#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Mutual exclusion for short sections; never used on the audio thread.
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    std::mutex& Native() { return mutex_; }

private:
    std::mutex mutex_;
};

enum class TWaitResult { wrSignaled, wrTimeout };

// An auto-reset wait object. The engine's loops wait on one that nothing signals, as a timed sleep
// that a later owner could cut short.
class TEvent {
public:
    void SetEvent();
    TWaitResult WaitFor(std::chrono::nanoseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signaled_ = false;
};

// Milliseconds since an arbitrary fixed point, from the steady clock: never jumps with the wall clock.
uint64_t GetTickCount64();

// Microseconds since the same kind of fixed point, for scheduling finer than a millisecond.
int64_t MicroTick();

} // namespace platform
