/*
 * Runs a thread that is started, parked and ended in cooperation with its own code. Suspend sets a
 * request and waits; the thread parks in ParkIfAsked, which TimedWait and SleepUntil call first.
 * Resume withdraws the request, or starts the thread if it has not been started yet.
 */
#include "Thread.h"

#include <system_error>

namespace platform {

TThread::TThread(bool createSuspended, std::size_t stackSize)
    : stackSize_(stackSize), createSuspended_(createSuspended) {}

TThread::~TThread() {
    EndThread();
}

void TThread::AfterConstruction() {
    if (!createSuspended_)
        Resume();
}

void TThread::Start() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackSize_);
    int rc = pthread_create(&handle_, &attr, &TThread::Entry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_create");
    started_ = true;
}

void* TThread::Entry(void* self) {
    auto* thread = static_cast<TThread*>(self);
    try {
        thread->Execute();
    } catch (...) {
        // An exception leaving a pthread start function would end the process, so it is kept in
        // fatal_.
        thread->fatal_ = std::current_exception();
    }
    thread->finished_.store(true, std::memory_order_release);
    {
        // Wake a Suspend() that waits for a park that will never come.
        std::lock_guard lock(thread->suspendMutex_);
        // The lock is taken after finished_ is set, so a Suspend() that has just tested its
        // condition is already waiting when the notification comes.
        thread->parked_ = false;
    }
    thread->suspendCv_.notify_all();
    return nullptr;
}

void TThread::Resume() {
    {
        std::lock_guard lock(suspendMutex_);
        suspendRequested_ = false;
    }
    suspendCv_.notify_all();
    if (!started_)
        Start();
}

void TThread::Suspend() {
    std::unique_lock lock(suspendMutex_);
    if (!started_ || Finished())
        return;
    suspendRequested_ = true;
    if (pthread_equal(pthread_self(), handle_))
        return; // parks at its own next wait
    WakeUp();   // a sleeping thread would notice the request only at its due time, if it has one
    // Waiting releases suspendMutex_, which the thread needs in order to park. A Resume() from
    // elsewhere withdraws the request and must end this wait too.
    suspendCv_.wait(lock, [this] { return parked_ || Finished() || !suspendRequested_; });
}

bool TThread::Suspended() const {
    std::lock_guard lock(suspendMutex_);
    return !started_ || parked_;
}

void TThread::ParkIfAsked() {
    std::unique_lock lock(suspendMutex_);
    if (!suspendRequested_)
        return;
    parked_ = true;
    suspendCv_.notify_all();
    suspendCv_.wait(lock, [this] { return !suspendRequested_; });
    parked_ = false;
}

TWaitResult TThread::TimedWait(TEvent& event, std::chrono::nanoseconds timeout) {
    ParkIfAsked();
    return event.WaitFor(timeout);
}

TWaitResult TThread::SleepUntil(TMonotonicTime deadline) {
    ParkIfAsked();
    // A park does not move the deadline: due at 100 ms and resumed at 150 ms, the thread returns
    // at once and no wake-up is counted.
    if (deadline <= TMonotonicClock::now())
        return TWaitResult::wrTimeout;
    const TWaitResult result = wake_.WaitUntil(deadline);
    wakeUps_.fetch_add(1, std::memory_order_relaxed);
    return result;
}

void TThread::WaitFor() {
    // A thread may be joined only once, so a repeated call returns here.
    if (!started_ || joined_)
        return;
    pthread_join(handle_, nullptr);
    joined_ = true;
}

void TThread::EndThread() {
    Terminate();
    if (started_)
        Resume(); // a parked thread must run to see the flag
    WaitFor();
}

} // namespace platform
