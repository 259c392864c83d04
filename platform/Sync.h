#pragma once

#include <atomic>
#include <chrono>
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

// The monotonic clock every wait and every due time is measured on (CLOCK_MONOTONIC on Linux).
using TMonotonicClock = std::chrono::steady_clock;
using TMonotonicTime = TMonotonicClock::time_point;

// An auto-reset wait object: SetEvent leaves it signalled until one wait consumes the signal, so a
// signal given just before the waiter goes to sleep is never lost. The wait is a futex sleep to an
// absolute time on the monotonic clock: no mutex to reacquire after the wake-up, and a waiter held up
// between computing its due time and going to sleep does not sleep that much longer.
// SetEvent never blocks and allocates nothing.
class TEvent {
public:
    // Threads: any.
    void SetEvent();
    // Threads: one waiter at a time. TMonotonicTime::max() waits until signalled.
    TWaitResult WaitUntil(TMonotonicTime deadline);
    TWaitResult WaitFor(std::chrono::nanoseconds timeout);

private:
    std::atomic<uint32_t> signaled_{0};
};

// Milliseconds since an arbitrary fixed point, from the steady clock: never jumps with the wall clock.
uint64_t GetTickCount64();

// Microseconds since the same kind of fixed point, for scheduling finer than a millisecond.
int64_t MicroTick();

} // namespace platform
