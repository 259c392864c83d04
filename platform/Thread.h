#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <pthread.h>

#include "Sync.h"

namespace platform {

// A thread object with an overridable run method, in the shape the engine is written against:
// created suspended or running, resumed, suspended, told to terminate, waited for. The exception that
// ended Execute is kept as FatalException.
//
// Linux cannot suspend another thread, so suspension is cooperative: Suspend() asks the thread to park
// and returns once it has parked at its next wait (TimedWait or SleepUntil), or at once when the
// thread is not running. A thread asleep in SleepUntil is woken for it, and so it is for Terminate.
//
// A subclass must call EndThread() first thing in its destructor: by the time the base destructor runs,
// the subclass's members (which Execute uses) are gone.
class TThread {
public:
    static constexpr std::size_t DefaultStackSize = 4u * 1024u * 1024u;

    explicit TThread(bool createSuspended, std::size_t stackSize = DefaultStackSize);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread created running; call once the most-derived constructor has finished.
    void AfterConstruction();

    void Resume();
    void Suspend();
    void Terminate() {
        terminated_.store(true, std::memory_order_relaxed);
        WakeUp();
    }
    void WaitFor();

    // Terminate, resume if parked or never started, and wait until Execute has returned.
    void EndThread();

    // Cuts the thread's current or next SleepUntil short. Threads: any; never blocks, allocates
    // nothing.
    void WakeUp() { wake_.SetEvent(); }

    bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
    bool Suspended() const;
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    std::exception_ptr FatalException() const { return fatal_; }

    // How often the thread has come back from a sleep of SleepUntil (by its due time or woken).
    // A thread with nothing to do does not wake: tests and benches read this. Threads: any.
    uint64_t WakeUps() const { return wakeUps_.load(std::memory_order_relaxed); }

    // Free-on-terminate is always off here: the owner frees the thread object.
    bool FreeOnTerminate = false;

protected:
    virtual void Execute() = 0;

    // The loop's wait: parks first when a suspension was asked for, then waits on the event.
    TWaitResult TimedWait(TEvent& event, std::chrono::nanoseconds timeout);

    // Parks first when a suspension was asked for, then sleeps until the absolute time on the
    // monotonic clock (TMonotonicTime::max(): until woken) or until WakeUp, Suspend or Terminate.
    // A deadline already past returns at once without counting a wake-up.
    TWaitResult SleepUntil(TMonotonicTime deadline);

private:
    static void* Entry(void* self);
    void Start();
    void ParkIfAsked();

    std::size_t stackSize_;
    pthread_t handle_{};
    bool started_ = false;
    bool joined_ = false;
    bool createSuspended_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatal_;
    TEvent wake_;
    std::atomic<uint64_t> wakeUps_{0};

    mutable std::mutex suspendMutex_;
    std::condition_variable suspendCv_;
    bool suspendRequested_ = false;
    bool parked_ = false;
};

} // namespace platform
