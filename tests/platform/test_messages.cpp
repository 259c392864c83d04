/*
 * Checks the message queue between posting threads and the pump, and the lookup of resources by
 * name. PostMessage queues a message for a target; DeliverPostedMessages hands the queued ones to
 * registered targets and returns how many it delivered. A message that cannot be queued or
 * delivered goes to its disposal function instead, which the tests count in the shared variable
 * disposed. One pump may exist at a time, so the tests build theirs as locals that are gone before
 * the next one starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TempFolders.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

using namespace platform;

namespace {

class Recorder : public TMessageTarget {
public:
    void HandleMessage(const TMessage& message) override { received.push_back(message); }
    std::vector<TMessage> received;
};

// Shared between tests, so a test that counts disposals sets it to zero first.
int disposed = 0;
void CountDisposal(const TMessage&) {
    ++disposed;
}

} // namespace

TEST(PostMessage, PostersOnManyThreadsKeepTheirOwnOrder) {
    TMessagePump pump;
    Recorder recorder;
    pump.Register(&recorder);
    constexpr int perThread = 200; // 4 × 200 fits the queue without a drain
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(PostMessage(&recorder, WM_USER, t, i));
        });
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(pump.DeliverPostedMessages(), 4u * perThread);
    std::vector<intptr_t> next(4, 0);
    // next[t] is the number due next from thread t. Messages of different threads may mix, but
    // those of thread 2, say, must show 0, 1, 2 and so on up to 199.
    for (const TMessage& m : recorder.received)
        EXPECT_EQ(m.LParam, next[m.WParam]++);
}

TEST(PostMessage, AFullQueueDropsCountsAndDisposes) {
    TMessagePump pump;
    Recorder recorder;
    pump.Register(&recorder);
    disposed = 0;
    // The count is not tied to a pump object, so the test compares it with an earlier reading and
    // not with zero.
    const uint64_t droppedBefore = DroppedMessageCount();
    for (std::size_t i = 0; i < TMessagePump::Capacity; ++i)
        ASSERT_TRUE(PostMessage(&recorder, WM_USER, 0, 0, &CountDisposal));
    EXPECT_FALSE(PostMessage(&recorder, WM_USER, 0, 0, &CountDisposal));
    EXPECT_EQ(DroppedMessageCount(), droppedBefore + 1);
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(pump.DeliverPostedMessages(), TMessagePump::Capacity);
    EXPECT_TRUE(PostMessage(&recorder, WM_USER, 0, 0)) << "room again after the drain";
    pump.DeliverPostedMessages();
}

TEST(PostMessage, MessagesForAGoneTargetAreDisposedNotDelivered) {
    TMessagePump pump;
    disposed = 0;
    {
        Recorder gone;
        pump.Register(&gone);
        PostMessage(&gone, WM_USER + 1, 0, 0, &CountDisposal);
        // The message is still queued when its target unregisters and dies; the drain must then
        // get by without calling the target.
        pump.Unregister(&gone);
    }
    EXPECT_EQ(pump.DeliverPostedMessages(), 0u);
    EXPECT_EQ(disposed, 1);
    // Without a target nothing can be queued, so the disposal has happened by the time the call
    // returns.
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0, &CountDisposal));
    EXPECT_EQ(disposed, 2);
}

TEST(Resources, NamesMatchWithoutRegardToCase) {
    auto high = LoadResource("CLICKHIGH");
    ASSERT_TRUE(high.has_value());
    EXPECT_EQ(high->size(), 3576u);
    EXPECT_EQ(LoadResource("clicklow")->size(), 3536u);
    EXPECT_FALSE(LoadResource("NoSuchSound").has_value());
}

TEST(MessagePump, OneLivesAtATimeAndTheInstanceIsTheLivingOne) {
    {
        TMessagePump pump;
        EXPECT_EQ(&TMessagePump::Instance(), &pump);
        EXPECT_THROW(TMessagePump second, Exception);
        EXPECT_EQ(&TMessagePump::Instance(), &pump) << "a refused second pump leaves the first in place";
    }
    EXPECT_THROW(TMessagePump::Instance(), Exception);
    TMessagePump next; // a successor may come once the first has gone
    EXPECT_EQ(&TMessagePump::Instance(), &next);
}

// A poster may load the wake-up descriptor just before the pump goes; were it closed, its number would
// soon name a file the GUI opened, and the poster's 8 bytes would land in that file.
TEST(MessagePump, PostersNeverWriteIntoAFileOpenedAfterAPumpHasGone) {
    Recorder recorder;
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop.load())
            PostMessage(&recorder, WM_USER, 0, 0);
    });
    int wakeup = -1;
    const std::string path = (testsupport::NewTempFolder("pump") / "scratch").string();
    for (int round = 0; round < 50; ++round) {
        {
            TMessagePump pump;
            if (wakeup < 0)
                wakeup = pump.WakeupDescriptor();
            EXPECT_EQ(pump.WakeupDescriptor(), wakeup) << "every pump uses the one descriptor";
            pump.DeliverPostedMessages();
        }
        // open takes the lowest free number, so a wake-up descriptor closed with its pump would
        // very likely be reused here, and the poster's write would give the empty file a size.
        const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        EXPECT_NE(file, wakeup);
        std::this_thread::yield();
        struct stat status {};
        ::fstat(file, &status);
        ::close(file);
        ASSERT_EQ(status.st_size, 0) << "round " << round;
    }
    stop.store(true);
    poster.join();
    ::unlink(path.c_str());
    EXPECT_GE(::fcntl(wakeup, F_GETFD), 0) << "the descriptor stays open after the last pump";
    TMessagePump drain; // frees what the poster left queued
}
