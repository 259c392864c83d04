/*
 * Runs TThread and TEvent on real threads and checks start, park, wake, end, a kept exception and
 * signals that must not get lost. LoopThread and SleeperThread count their passes in an atomic;
 * the tests mostly poll that counter through Eventually(), since they cannot foresee when a pass
 * happens. Execute() asks Terminated() before each pass, while the test steers the thread from
 * outside with Resume(), Suspend(), WakeUp() and EndThread(). Where another thread must answer,
 * waits are limited to 10 s, so a lost signal shows up as a failed check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/Thread.h"

using namespace std::chrono;
using platform::TEvent;
using platform::TThread;

namespace {

// Counts passes of a loop that waits 1 ms per pass, as the engine's loops do.
class LoopThread : public TThread {
public:
    explicit LoopThread(bool suspended) : TThread(suspended) {}
    // Ended here and not left to the base class: Execute() is an override that uses passes and
    // fail, and these are gone once this destructor is through.
    ~LoopThread() override { EndThread(); }
    std::atomic<long> passes{0};
    std::atomic<bool> fail{false};

protected:
    void Execute() override {
        TEvent wait;
        while (!Terminated()) {
            // Asked before the count, so with fail set from the start the run throws while passes
            // is still 0.
            if (fail)
                throw std::runtime_error("worker failed");
            ++passes;
            TimedWait(wait, milliseconds(1));
        }
    }
};

// Sleeps until woken, as the metronome thread does while it has nothing to do.
class SleeperThread : public TThread {
public:
    SleeperThread() : TThread(true) {}
    ~SleeperThread() override { EndThread(); }
    std::atomic<long> passes{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++passes;
            // No deadline ends this sleep, so each pass after the first stands for one wake-up.
            SleepUntil(platform::TMonotonicTime::max());
        }
    }
};

template <typename Pred> bool Eventually(Pred pred) {
    // Gives up after 2000 sleeps of at least 1 ms, about two seconds. The last call of pred()
    // catches a condition met during the final sleep; it also runs after a success, so pred must
    // stay true once it is.
    for (int i = 0; i < 2000 && !pred(); ++i)
        std::this_thread::sleep_for(milliseconds(1));
    return pred();
}

} // namespace

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume) {
    LoopThread thread(true);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(thread.passes.load(), 0);
    EXPECT_TRUE(thread.Suspended());
    thread.Resume();
    EXPECT_TRUE(Eventually([&] { return thread.passes > 3; }));
}

TEST(Thread, SuspendReturnsOnceTheThreadHasParked) {
    LoopThread thread(true);
    thread.Resume();
    ASSERT_TRUE(Eventually([&] { return thread.passes > 0; }));
    thread.Suspend();
    EXPECT_TRUE(thread.Suspended());
    // A steady value only because Suspend() has waited for the thread to park.
    const long parkedAt = thread.passes;
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(thread.passes.load(), parkedAt) << "a suspended thread makes no pass";
    thread.Resume();
    EXPECT_TRUE(Eventually([&] { return thread.passes > parkedAt; }));
}

TEST(Thread, DestroyingASuspendedOrNeverStartedThreadReturns) {
    { LoopThread neverStarted(true); }
    LoopThread parked(false);
    // Called on the complete object: a start inside the base constructor could reach Execute()
    // before LoopThread exists.
    parked.AfterConstruction();
    ASSERT_TRUE(Eventually([&] { return parked.passes > 0; }));
    parked.Suspend();
    // The destructor calls EndThread() once more, so a second call has to return as well.
    parked.EndThread();
    EXPECT_TRUE(parked.Finished());
}

TEST(Thread, AnExceptionEndsTheRunAndIsKept) {
    LoopThread thread(true);
    thread.fail = true;
    thread.Resume();
    thread.WaitFor();
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
    thread.Suspend(); // a finished thread cannot park: must not hang
}

TEST(Event, ASignalGivenBeforeTheWaitIsKeptForIt) {
    TEvent event;
    event.SetEvent();
    event.SetEvent(); // signals do not add up
    EXPECT_EQ(event.WaitUntil(platform::TMonotonicTime::max()), platform::TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(milliseconds(1)), platform::TWaitResult::wrTimeout) << "auto-reset";
}

TEST(Event, AWaitToAnAbsoluteTimeNeverEndsBeforeIt) {
    TEvent event;
    // 300 microseconds is less than a whole millisecond: a wait that rounded it down to 0 ms would
    // end too early.
    for (auto ahead : {microseconds(0), microseconds(300), microseconds(2000), microseconds(7000)}) {
        const auto deadline = platform::TMonotonicClock::now() + ahead;
        EXPECT_EQ(event.WaitUntil(deadline), platform::TWaitResult::wrTimeout);
        EXPECT_GE(platform::TMonotonicClock::now(), deadline);
    }
}

// Two threads hand a token back and forth; a wake-up lost between a waiter's check and its sleep
// would stop the game for good.
TEST(Event, NoWakeUpIsLostInTwentyThousandHandOvers) {
    // Declared before partner, whose destructor waits for the async thread; the events therefore
    // outlive their last user.
    TEvent ping, pong;
    constexpr int rounds = 20000;
    auto partner = std::async(std::launch::async, [&] {
        for (int i = 0; i < rounds; ++i) {
            if (ping.WaitFor(seconds(10)) != platform::TWaitResult::wrSignaled)
                return i;
            pong.SetEvent();
        }
        return rounds;
    });
    int done = 0;
    for (; done < rounds; ++done) {
        ping.SetEvent();
        if (pong.WaitFor(seconds(10)) != platform::TWaitResult::wrSignaled)
            break;
    }
    EXPECT_EQ(done, rounds);
    EXPECT_EQ(partner.get(), rounds);
}

TEST(Thread, ASleepingThreadIsWokenForSuspendResumeAndEnd) {
    SleeperThread thread;
    thread.Resume();
    // Stays at 1 afterwards because the thread now sleeps; the start itself is not counted as a
    // wake-up.
    ASSERT_TRUE(Eventually([&] { return thread.passes == 1; }));
    EXPECT_EQ(thread.WakeUps(), 0u);
    thread.WakeUp();
    ASSERT_TRUE(Eventually([&] { return thread.passes == 2; }));
    EXPECT_EQ(thread.WakeUps(), 1u);
    // Run on a second thread so that the wait for it can be timed.
    auto suspended = std::async(std::launch::async, [&] { thread.Suspend(); });
    ASSERT_EQ(suspended.wait_for(seconds(10)), std::future_status::ready) << "Suspend hangs";
    EXPECT_TRUE(thread.Suspended());
    thread.Resume();
    auto ended = std::async(std::launch::async, [&] { thread.EndThread(); });
    ASSERT_EQ(ended.wait_for(seconds(10)), std::future_status::ready) << "EndThread hangs";
    EXPECT_TRUE(thread.Finished());
}
