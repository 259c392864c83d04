// The PC-speaker tone mixed into the stream on a machine without a speaker: the timer path's due times
// mapped onto the stream's frames, driven through the real stream callback and the real timer path
// with the times injected.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EngineFixture.h"
#include "OnsetDetector.h"
#include "engine/StreamTone.h"
#include "platform/Beep.h"

using namespace engine;
using namespace std::chrono;
using platform::TMonotonicTime;

namespace {

// A small deterministic generator for the lateness of wake-ups.
class TLateness {
public:
    explicit TLateness(uint32_t seed) : state_(seed) {}
    nanoseconds Next(nanoseconds max) {
        state_ = state_ * 1664525u + 1013904223u;
        return nanoseconds(int64_t((state_ >> 8) % 1000000) * max.count() / 1000000);
    }

private:
    uint32_t state_;
};

struct ToneCase {
    const char* what;
    int bpm;
    nanoseconds callbackLateness; // the most a buffer is made late; every eighth is on time
    nanoseconds timerLateness;    // the most the timer path fires late
    friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.what; }
};

} // namespace

class SpeakerToneInTheStream : public enginetest::EngineFixture,
                               public ::testing::WithParamInterface<ToneCase> {
protected:
    void SetUp() override {
        if (platform::HasPcSpeaker())
            GTEST_SKIP() << "this machine has a PC speaker: the tone goes there, not into the stream";
        EngineFixture::SetUp();
    }
};

// Gaps: the tone of a beat due at t starts at the frame nearest to t on the stream's clock (plus a
// fixed latency), so a gap is the beat interval in frames rounded down or up, and the onsets never
// drift from the due times by more than that rounding.
TEST_P(SpeakerToneInTheStream, StartsOnTheFrameOfItsDueTime) {
    const ToneCase& c = GetParam();
    Set(ClickDevice, cdPcSpeaker);
    Start(c.bpm, 4);
    const double interval = double(TBeatSchedule::Interval(c.bpm).count()) * EngineSampleRate / 1e9;
    const int beats = 40;
    const uint64_t buffers = uint64_t(beats * interval) / EngineFramesPerBuffer + 10;

    TLateness callbackLate(7), timerLate(11);
    testsupport::TOnsetDetector onsets(beats + 10);
    TMonotonicTime timerWakes = BufferTime(0) + milliseconds(3);
    uint64_t frame = 0;
    for (uint64_t b = 0; b < buffers; ++b) {
        const TMonotonicTime made =
            BufferTime(b) + (b % 8 ? callbackLate.Next(c.callbackLateness) : nanoseconds(0));
        while (timerWakes <= made)
            timerWakes = thread_->RunTimerPath(timerWakes) + timerLate.Next(c.timerLateness);
        std::vector<int16_t> buffer(EngineFramesPerBuffer * 2);
        StreamBufferAt(buffer.data(), EngineFramesPerBuffer, made);
        for (uint32_t i = 0; i < EngineFramesPerBuffer; ++i, ++frame)
            onsets.Feed(frame, buffer[2 * i], buffer[2 * i + 1]);
    }
    pump_.DeliverPostedMessages();

    ASSERT_GE(onsets.Count(), std::size_t(beats - 1));
    // A beat fired in the last buffers may not be heard yet.
    EXPECT_GE(window_.Beats.size(), onsets.Count()) << "every tone had its beat message";
    EXPECT_LE(window_.Beats.size(), onsets.Count() + 1);
    EXPECT_EQ(thread_->LateTones(), 0u);
    for (std::size_t k = 1; k < onsets.Count(); ++k) {
        SCOPED_TRACE(k);
        const int64_t gap = int64_t(onsets[k].Frame - onsets[k - 1].Frame);
        EXPECT_TRUE(gap == int64_t(std::floor(interval)) || gap == int64_t(std::ceil(interval))) << gap;
        const double drift = double(onsets[k].Frame - onsets[0].Frame) - k * interval;
        EXPECT_LT(std::abs(drift), 1.0) << "onset " << k << " off its due time";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpeakerToneInTheStream,
                         ::testing::Values(ToneCase{"onTime133", 133, nanoseconds(0), nanoseconds(0)},
                                           ToneCase{"lateWakeUps133", 133, milliseconds(2), milliseconds(6)},
                                           ToneCase{"lateWakeUps250", 250, milliseconds(2), milliseconds(6)},
                                           ToneCase{"lateWakeUps25", 25, milliseconds(2), milliseconds(6)}),
                         [](const auto& info) { return std::string(info.param.what); });

// The stream's clock from the times its buffers are made: buffers made late do not move it, a stream
// that lost frames (its buffers keep coming later than the clock says) moves it after one window.
TEST(StreamClock, FollowsTheEarliestBufferAndALastingShift) {
    TStreamClock clock;
    const TMonotonicTime t0{seconds(50)};
    auto bufferTime = [&](int64_t buffer) { return t0 + nanoseconds(buffer * 512 * 1000000000 / 44100); };
    clock.Observe(0, bufferTime(0) + milliseconds(3));
    clock.Observe(512, bufferTime(1));
    clock.Observe(1024, bufferTime(2) + milliseconds(1));
    EXPECT_EQ(clock.FrameAt(t0), 0);
    EXPECT_EQ(clock.FrameAt(t0 + seconds(1)), 44100);
    EXPECT_EQ(clock.FrameAt(t0 + nanoseconds(11337)), 0) << "0.49999 frames round down";
    EXPECT_EQ(clock.FrameAt(t0 + nanoseconds(11338)), 1) << "0.50001 frames round up";
    clock.Observe(1536, bufferTime(3) - microseconds(500));
    EXPECT_EQ(clock.FrameAt(t0), 0) << "a refinement by less than a millisecond does not move the tones";

    // From buffer 4 on, every buffer comes 5 ms later than before: 220.5 frames lost.
    int64_t b = 4;
    for (; b < 3 + TStreamClock::WindowBuffers; ++b)
        clock.Observe(b * 512, bufferTime(b) + milliseconds(5));
    EXPECT_EQ(clock.FrameAt(t0), 0) << "the window that saw the shift begins before it";
    for (const int64_t end = b + TStreamClock::WindowBuffers; b < end; ++b)
        clock.Observe(b * 512, bufferTime(b) + milliseconds(5) + (b % 2 ? milliseconds(2) : nanoseconds(0)));
    EXPECT_EQ(clock.FrameAt(t0 + milliseconds(5)), 0) << "a whole window later: the origin moved";
}
