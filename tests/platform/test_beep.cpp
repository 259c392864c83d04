/*
 * Checks where a tone goes on a machine without a PC speaker: to the registered sink, with its
 * frequency, length and due time. The recording sink keeps just the last tone it was given, so the
 * checks follow the call they belong to, and a call that does not reach the sink leaves the old
 * values standing.
 */
#include <gtest/gtest.h>

#include "platform/Beep.h"

using namespace platform;

namespace {
class RecordingToneSink : public TToneSink {
public:
    void StartTone(uint32_t frequencyHz, uint32_t durationMs, TMonotonicTime dueAt) override {
        frequency = frequencyHz;
        duration = durationMs;
        due = dueAt;
    }
    uint32_t frequency = 0;
    uint32_t duration = 0;
    TMonotonicTime due{};
};
} // namespace

TEST(Beep, WithoutASpeakerTheToneGoesToTheRegisteredSink) {
    if (HasPcSpeaker())
        GTEST_SKIP() << "this machine has a PC speaker; the tone goes there";
    RecordingToneSink sink, other;
    RegisterToneSink(&sink);
    Beep(2999, 3);
    EXPECT_EQ(sink.frequency, 2999u);
    EXPECT_EQ(sink.duration, 3u);
    UnregisterToneSink(&other); // not the registered one: no effect
    const TMonotonicTime before = TMonotonicClock::now();
    Beep(2223, 3);
    EXPECT_EQ(sink.frequency, 2223u);
    EXPECT_GE(sink.due, before) << "a plain beep is due when it is called";
    // A time already past, 7 ms before the earlier reading, must arrive unchanged and not be moved
    // up to now.
    const TMonotonicTime due = before - std::chrono::milliseconds(7);
    BeepAt(2999, 3, due);
    EXPECT_EQ(sink.due, due) << "the sink learns when the tone was due, to place it by that time";
    UnregisterToneSink(&sink);
    Beep(1000, 1); // no sink, no speaker: silent, no error
    // 2999 is left from BeepAt; 1000 here would mean that the unregistered sink was still called.
    EXPECT_EQ(sink.frequency, 2999u);
}
