// The queue that carries timed MIDI output to JACK's process thread, and where it places each message
// in a period.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/midi/MidiOutQueue.h"

using platform::TMidiOutQueue;

namespace {

struct TPlaced {
    uint32_t Offset;
    uint8_t Status;
    bool operator==(const TPlaced&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TPlaced& p) {
    return os << "{" << p.Offset << ", " << int{p.Status} << "}";
}

// Due times are given as the frame they map to, so the test reads in frames: due time d ns maps to
// frame d (JACK's wrapping clock), and every call of the mapping is counted.
class Queue {
public:
    explicit Queue(std::size_t capacity = 16) : queue_(capacity) {}

    bool Push(uint8_t status, int64_t dueFrame) {
        const uint8_t bytes[3] = {status, 60, 100};
        return queue_.Push(bytes, 3, dueFrame);
    }
    bool PushUntimed(uint8_t status) { return Push(status, 0); }

    std::vector<TPlaced> Period(uint32_t start, uint32_t frames) {
        std::vector<TPlaced> placed;
        queue_.Take(
            start, frames,
            [&](int64_t dueNs) {
                ++asked_[dueNs];
                return static_cast<uint32_t>(dueNs);
            },
            [&](uint32_t offset, const uint8_t* bytes, std::size_t size) {
                EXPECT_EQ(size, 3u);
                placed.push_back({offset, bytes[0]});
            });
        return placed;
    }

    TMidiOutQueue queue_;
    std::map<int64_t, int> asked_;
};

using TPeriods = std::vector<std::vector<TPlaced>>;

} // namespace

TEST(MidiOutQueue, EachMessageGoesAtItsFrameInThePeriodThatHoldsIt) {
    Queue q;
    q.Push(0x90, 1000 + 17);  // period 1000..1511
    q.Push(0x91, 1000 + 511); // its last frame
    q.Push(0x92, 1512);       // the next period's first
    q.Push(0x93, 3005);       // in the period from 2536
    TPeriods periods;
    for (uint32_t start = 1000; start < 1000 + 5 * 512; start += 512)
        periods.push_back(q.Period(start, 512));
    EXPECT_EQ(periods, (TPeriods{{{17, 0x90}, {511, 0x91}}, {{0, 0x92}}, {}, {{3005 - 2536, 0x93}}, {}}));
    EXPECT_EQ(q.queue_.Late(), 0u);
    EXPECT_TRUE(q.queue_.Empty());
    // A message that waits several periods is mapped once: the grid behind it moves with every call.
    for (const auto& [due, count] : q.asked_)
        EXPECT_EQ(count, 1) << "due frame " << due;
}

TEST(MidiOutQueue, LateAndUntimedMessagesGoAtThePeriodStartAndNeverBeforeOnePlacedAheadOfThem) {
    Queue q;
    q.Push(0x90, 900);   // already passed: late
    q.Push(0x91, 1100);  // offset 100
    q.PushUntimed(0xB0); // behind it: not before offset 100
    q.Push(0x92, 1050);  // due earlier than the one ahead of it: kept in order, at 100 too
    q.Push(0x93, 1300);  // offset 300
    EXPECT_EQ(q.Period(1000, 512),
              (std::vector<TPlaced>{{0, 0x90}, {100, 0x91}, {100, 0xB0}, {100, 0x92}, {300, 0x93}}));
    EXPECT_EQ(q.queue_.Late(), 1u);

    q.PushUntimed(0xB1);
    EXPECT_EQ(q.Period(1512, 512), (std::vector<TPlaced>{{0, 0xB1}}));
}

TEST(MidiOutQueue, AMessageDueLaterHoldsBackEverythingBehindIt) {
    Queue q;
    q.Push(0x90, 2000);
    q.PushUntimed(0xB0); // All Sound Off after the last click: never before it
    EXPECT_EQ(q.Period(1000, 512), std::vector<TPlaced>{});
    EXPECT_FALSE(q.queue_.Empty());
    EXPECT_EQ(q.Period(1512, 512), (std::vector<TPlaced>{{488, 0x90}, {488, 0xB0}}));
}

TEST(MidiOutQueue, FramesWrapAroundThe32BitClock) {
    Queue q;
    const uint32_t start = 0xFFFFFF00u; // 256 frames before the wrap
    q.Push(0x90, int64_t{0xFFFFFFF0u}); // before the wrap
    q.Push(0x91, 0x10);                 // after it, same period
    q.Push(0x92, 0x110);                // the next period
    EXPECT_EQ(q.Period(start, 512), (std::vector<TPlaced>{{0xF0, 0x90}, {0x110, 0x91}}));
    EXPECT_EQ(q.Period(start + 512, 512), (std::vector<TPlaced>{{0x110 - 0x100, 0x92}}));
    EXPECT_EQ(q.queue_.Late(), 0u);
}

TEST(MidiOutQueue, AFullQueueDropsAndCountsWhatDoesNotFitAndTakesMessagesAgainOnceRead) {
    Queue q(4);
    for (uint8_t i = 0; i < 4; ++i)
        EXPECT_TRUE(q.PushUntimed(static_cast<uint8_t>(0x90 + i)));
    EXPECT_FALSE(q.PushUntimed(0x94));
    const uint8_t none[1] = {0xF8};
    EXPECT_FALSE(q.queue_.Push(none, 0, 0));
    EXPECT_FALSE(q.queue_.Push(none, 4, 0));
    EXPECT_EQ(q.queue_.Dropped(), 3u);
    EXPECT_EQ(q.Period(0, 512).size(), 4u);
    // Round the ring several times: every message comes out once, in order.
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(q.PushUntimed(0xA0));
        EXPECT_TRUE(q.Push(0xA1, 700 + round));
        EXPECT_TRUE(q.PushUntimed(0xA2));
        EXPECT_EQ(q.Period(512, 512),
                  (std::vector<TPlaced>{{0, 0xA0}, {188u + round, 0xA1}, {188u + round, 0xA2}}))
            << "round " << round;
    }
}

TEST(MidiOutQueue, TellsByHowManyFramesTheLatestMessageOfAPeriodWasLate) {
    Queue q;
    q.Push(0x90, 1000 - 30);
    q.Push(0x91, 1000 - 200);
    q.Push(0x92, 1000 + 10);
    uint32_t lateBy = 0;
    lateBy = q.queue_.Take(
        1000, 512, [](int64_t dueNs) { return static_cast<uint32_t>(dueNs); },
        [](uint32_t, const uint8_t*, std::size_t) {});
    EXPECT_EQ(lateBy, 200u);
    EXPECT_EQ(q.queue_.Late(), 2u);
    q.Push(0x93, 1600);
    EXPECT_EQ(q.queue_.Take(
                  1512, 512, [](int64_t dueNs) { return static_cast<uint32_t>(dueNs); },
                  [](uint32_t, const uint8_t*, std::size_t) {}),
              0u);
}
