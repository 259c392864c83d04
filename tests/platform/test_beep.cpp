#include <gtest/gtest.h>

#include "platform/Beep.h"

using namespace platform;

namespace {
class RecordingToneSink : public TToneSink {
public:
    void StartTone(uint32_t frequencyHz, uint32_t durationMs) override {
        frequency = frequencyHz;
        duration = durationMs;
    }
    uint32_t frequency = 0;
    uint32_t duration = 0;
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
    Beep(2223, 3);
    EXPECT_EQ(sink.frequency, 2223u);
    UnregisterToneSink(&sink);
    Beep(1000, 1); // no sink, no speaker: silent, no error
    EXPECT_EQ(sink.frequency, 2223u);
}
