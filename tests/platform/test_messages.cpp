#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/Resources.h"

using namespace platform;

namespace {

class Recorder : public TMessageTarget {
public:
    void HandleMessage(const TMessage& message) override { received.push_back(message); }
    std::vector<TMessage> received;
};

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
    for (const TMessage& m : recorder.received)
        EXPECT_EQ(m.LParam, next[m.WParam]++);
}

TEST(PostMessage, AFullQueueDropsCountsAndDisposes) {
    TMessagePump pump;
    Recorder recorder;
    pump.Register(&recorder);
    disposed = 0;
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
        pump.Unregister(&gone);
    }
    EXPECT_EQ(pump.DeliverPostedMessages(), 0u);
    EXPECT_EQ(disposed, 1);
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
