#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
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
// and returns once it has parked at its next TimedWait(), or at once when the thread is not running.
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
    void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
    void WaitFor();

    // Terminate, resume if parked or never started, and wait until Execute has returned.
    void EndThread();

    bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
    bool Suspended() const;
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    std::exception_ptr FatalException() const { return fatal_; }

    // Free-on-terminate is always off here: the owner frees the thread object.
    bool FreeOnTerminate = false;

protected:
    virtual void Execute() = 0;

    // The loop's wait: parks first when a suspension was asked for, then waits on the event.
    TWaitResult TimedWait(TEvent& event, std::chrono::nanoseconds timeout);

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

    mutable std::mutex suspendMutex_;
    std::condition_variable suspendCv_;
    bool suspendRequested_ = false;
    bool parked_ = false;
};

} // namespace platform
