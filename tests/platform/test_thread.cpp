#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    ~LoopThread() override { EndThread(); }
    std::atomic<long> passes{0};
    std::atomic<bool> fail{false};

protected:
    void Execute() override {
        TEvent wait;
        while (!Terminated()) {
            if (fail)
                throw std::runtime_error("worker failed");
            ++passes;
            TimedWait(wait, milliseconds(1));
        }
    }
};

template <typename Pred> bool Eventually(Pred pred) {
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
    const long parkedAt = thread.passes;
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(thread.passes.load(), parkedAt) << "a suspended thread makes no pass";
    thread.Resume();
    EXPECT_TRUE(Eventually([&] { return thread.passes > parkedAt; }));
}

TEST(Thread, DestroyingASuspendedOrNeverStartedThreadReturns) {
    { LoopThread neverStarted(true); }
    LoopThread parked(false);
    parked.AfterConstruction();
    ASSERT_TRUE(Eventually([&] { return parked.passes > 0; }));
    parked.Suspend();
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
