// The audio path: where clicks and beat messages fall, driven through the real stream callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "engine/Practice.h"
#include "platform/Beep.h"

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Onset;

namespace {

bool IsSilent(const std::vector<int16_t>& buffer, uint32_t fromFrame = 0, uint32_t toFrame = 512) {
    for (uint32_t i = 2 * fromFrame; i < 2 * toFrame; ++i)
        if (buffer[i] != 0)
            return false;
    return true;
}

} // namespace

class ClickScheduler : public EngineFixture {
protected:
    // Runs `buffers` buffers and returns where the clicks start.
    std::vector<Onset> Onsets(uint64_t buffers) {
        std::vector<int16_t> track;
        for (uint64_t b = 0; b < buffers; ++b) {
            auto buffer = Callback();
            track.insert(track.end(), buffer.begin(), buffer.end());
        }
        return OnsetsIn(track);
    }
};

TEST_F(ClickScheduler, At120BpmClicksAndBeatMessagesFallOnTheirBuffers) {
    Start(120, 4);
    std::vector<int> clickBuffers, messageBuffers;
    bool previousSounded = false;
    for (int b = 0; b < 200; ++b) {
        const std::size_t before = window_.Beats.size();
        const bool sounded = !IsSilent(Callback());
        if (sounded && !previousSounded) // a click crossing a buffer boundary sounds in two buffers
            clickBuffers.push_back(b);
        previousSounded = sounded;
        if (window_.Beats.size() > before)
            messageBuffers.push_back(b);
    }
    EXPECT_EQ(clickBuffers, (std::vector<int>{0, 43, 86, 129, 172}));
    EXPECT_EQ(messageBuffers, (std::vector<int>{19, 62, 105, 148, 191}));
    EXPECT_EQ(window_.Beats, (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(ClickScheduler, ClicksAreExactlyOneBeatApartAtEveryTempo) {
    for (int bpm : {25, 60, 120, 160, 200, 250}) {
        SCOPED_TRACE(bpm);
        TearDown();
        SetUp();
        Start(bpm, 4);
        const uint64_t framesPerBeat = FramesPerBeat(bpm, 44100);
        const auto onsets = Onsets(9 * framesPerBeat / 512 + 2);
        ASSERT_GE(onsets.size(), 9u);
        for (std::size_t i = 0; i < onsets.size(); ++i) {
            EXPECT_EQ(onsets[i].frame, i * framesPerBeat);
            EXPECT_EQ(onsets[i].accent, i % 4 == 0) << "beat " << i;
        }
    }
}

// A tempo change: the next click comes one new beat length after the previous click's first frame, or
// with the first frame of the buffer in which the change is seen when that frame has passed. Onsets
// worked out by hand from FramesPerBeat: 25 -> 105840, 60 -> 44100, 120 -> 22050, 160 -> 16538,
// 250 -> 10584 frames; a change made before buffer b is seen at frame 512 b.
struct TempoChange {
    const char* what;
    int fromBpm;
    uint64_t changeBuffer;
    int toBpm;
    std::vector<uint64_t> onsets;
};

class TempoChangeOnAudio : public ClickScheduler, public ::testing::WithParamInterface<TempoChange> {};

TEST_P(TempoChangeOnAudio, KeepsPhaseNumberAndEveryMessage) {
    const TempoChange& c = GetParam();
    Start(c.fromBpm, 4);
    std::vector<int16_t> track;
    const uint64_t total = (c.onsets.back() + MaxBeatMessageDelay) / 512 + 1;
    for (uint64_t b = 0; b < total; ++b) {
        if (b == c.changeBuffer)
            Set(BPM, c.toBpm);
        auto buffer = Callback();
        track.insert(track.end(), buffer.begin(), buffer.end());
    }
    const auto onsets = OnsetsIn(track);
    std::vector<uint64_t> frames;
    for (const Onset& onset : onsets)
        frames.push_back(onset.frame);
    EXPECT_EQ(frames, c.onsets);

    // One message per click, 1..4 in order, each in the buffer of its click's frame + the delay.
    ASSERT_EQ(window_.Beats.size(), onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window_.Beats[i], int(i % 4) + 1);
        EXPECT_EQ(onsets[i].accent, i % 4 == 0);
        EXPECT_EQ(messageBuffers_[i], (onsets[i].frame + MaxBeatMessageDelay) / 512);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TempoChangeOnAudio,
    ::testing::Values(
        // 0.1 s after the accented click at 88200, seen at 92672: 88200 + 16538.
        TempoChange{"faster120to160", 120, 181, 160, {0, 22050, 44100, 66150, 88200, 104738, 121276, 137814}},
        // Just after the click at 22050, seen at 22528: 22050 + 44100.
        TempoChange{"slower120to60", 120, 44, 60, {0, 22050, 66150, 110250}},
        // Between the click at 44100 and its message at 53828, seen at 46080: 44100 + 10584, after
        // that message.
        TempoChange{"fasterBetweenClickAndMessage60to250", 60, 90, 250, {0, 44100, 54684, 65268, 75852}},
        // 0.58 s into a beat, seen at 25600: 0 + 10584 has passed, so the click starts the buffer.
        TempoChange{"fasterPastDue60to250", 60, 50, 250, {0, 25600, 36184, 46768, 57352}},
        // Mid-beat at 25 BPM, seen at 51200: 0 + 22050 has passed.
        TempoChange{"fasterPastDue25to120", 25, 100, 120, {0, 51200, 73250, 95300}},
        // Between the click at 10584 and its message at 20312, seen at 12800: 10584 + 105840.
        TempoChange{"slowerBetweenClickAndMessage250to25", 250, 25, 25, {0, 10584, 116424, 222264}},
        // Unchanged tempo set again: the grid does not move.
        TempoChange{"sameTempo", 250, 30, 250, {0, 10584, 21168, 31752, 42336}}),
    [](const auto& info) { return std::string(info.param.what); });

// A stop is seen at the first buffer made after it. At 120 BPM in 4/4 beat 1 clicks at frame 0 and
// beat 2 at 22050 (buffer 43, its last 34 frames in buffer 44); each message comes `delay` frames
// after its click: with the cap of 9728 frames in buffers 19 and 62, with 1024 frames in buffers 2
// and 45.
struct StopCase {
    const char* what;
    uint32_t delay;
    uint64_t stopSeenInBuffer;
    std::vector<int> messagesWhileStopped;
    int nextStartSounds; // and posts
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }
};

class StopBeforeTheMessage : public ClickScheduler, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopBeforeTheMessage, KeepsTheMessageOfTheNextBufferOnly) {
    const StopCase& c = GetParam();
    TClickPlayer player(Metronome, thread_->ClickHighSound(), thread_->ClickLowSound(), Practice);
    std::vector<int16_t> track;
    uint64_t buffer = 0;
    auto run = [&](uint64_t buffers) {
        for (uint64_t end = buffer + buffers; buffer < end; ++buffer) {
            std::vector<int16_t> out(EngineFramesPerBuffer * 2, 0x5555);
            player.Process(out.data(), c.delay, BufferTime(buffer));
            track.insert(track.end(), out.begin(), out.end());
        }
        pump_.DeliverPostedMessages();
    };
    Start(120, 4);
    run(c.stopSeenInBuffer);
    Set(MetronomeRunning, false);
    run(40);
    EXPECT_EQ(window_.Beats, c.messagesWhileStopped);
    const auto stopped = OnsetsIn(track);
    ASSERT_FALSE(stopped.empty());
    const uint64_t lastClick = stopped.back().frame;
    const TClickSound& lastSound =
        stopped.back().accent ? thread_->ClickHighSound() : thread_->ClickLowSound();
    EXPECT_EQ(std::memcmp(track.data() + 2 * lastClick, lastSound.Samples(), 2048), 0)
        << "a click begun before the stop plays whole";
    EXPECT_TRUE(std::all_of(track.begin() + 2 * (lastClick + 512), track.end(), [](int16_t s) {
        return s == 0;
    })) << "nothing sounds after the stop";

    const uint64_t restart = buffer * EngineFramesPerBuffer;
    Set(MetronomeRunning, true);
    run((c.delay + 511) / 512 + 2);
    const auto onsets = OnsetsIn(track);
    ASSERT_EQ(onsets.size(), stopped.size() + 1);
    EXPECT_EQ(onsets.back().frame, restart) << "the next start clicks at once";
    EXPECT_EQ(onsets.back().accent, c.nextStartSounds == 1);
    std::vector<int> expected = c.messagesWhileStopped;
    expected.push_back(c.nextStartSounds);
    EXPECT_EQ(window_.Beats, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StopBeforeTheMessage,
                         ::testing::Values(StopCase{"capJustAfterTheClick", 9728, 44, {1}, 2},
                                           StopCase{"capInTheBufferBeforeTheMessage", 9728, 61, {1}, 2},
                                           StopCase{"capInTheBufferOfTheMessage", 9728, 62, {1, 2}, 3},
                                           StopCase{"capAfterTheMessage", 9728, 63, {1, 2}, 3},
                                           StopCase{
                                               "capBeforeTheFirstMessageRepeatsTheAccent", 9728, 10, {}, 1},
                                           StopCase{"shortDelayInTheClicksLastBuffer", 1024, 44, {1}, 2},
                                           StopCase{"shortDelayInTheBufferOfTheMessage", 1024, 45, {1, 2}, 3},
                                           StopCase{"shortDelayAfterTheMessage", 1024, 46, {1, 2}, 3}),
                         [](const auto& info) { return std::string(info.param.what); });

// A host that picks its own callback size (PortAudio through ALSA with an unspecified buffer size) gets
// the same sound and messages as one that calls back every 512 frames: the metronome works in buffers
// of 512 frames and hands out what each callback wants.
class AnyCallbackSize : public ClickScheduler,
                        public ::testing::WithParamInterface<std::vector<unsigned long>> {};

TEST_P(AnyCallbackSize, PlaysTheSameFramesAsBuffersOf512) {
    const uint64_t total = 3 * 44100; // three seconds at 250 BPM in 3/4, with a speaker tone in between
    auto play = [&](const std::vector<unsigned long>& sizes) {
        SetUp();
        window_.Beats.clear();
        Start(250, 3);
        std::vector<int16_t> track(2 * total);
        for (uint64_t frame = 0, call = 0; frame < total; ++call) {
            const unsigned long n = std::min<uint64_t>(sizes[call % sizes.size()], total - frame);
            const auto now = T0 + std::chrono::nanoseconds(frame * 1000000000 / EngineSampleRate);
            if (frame <= 40000 && frame + n > 40000) // a tone due at one second, placed by that time
                platform::BeepAt(2999, 3, T0 + std::chrono::seconds(1));
            StreamBufferAt(track.data() + 2 * frame, n, now);
            frame += n;
        }
        pump_.DeliverPostedMessages();
        std::vector<int> beats = window_.Beats;
        TearDown();
        return std::make_pair(track, beats);
    };
    TearDown();
    const auto [expected, expectedBeats] = play({512});
    const auto [track, beats] = play(GetParam());
    ASSERT_EQ(expectedBeats.size(), 12u);
    EXPECT_EQ(beats, expectedBeats);
    std::size_t firstDifference = 0;
    while (firstDifference < track.size() && track[firstDifference] == expected[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, track.size()) << "first differing frame " << firstDifference / 2;
    SetUp();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnyCallbackSize,
                         ::testing::Values(std::vector<unsigned long>{1024}, std::vector<unsigned long>{940},
                                           std::vector<unsigned long>{256, 4096, 7, 513, 1}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FramesPerBeat, RoundsHalfToEvenAndRejectsOverflow) {
    EXPECT_EQ(FramesPerBeat(25, 44100), 105840u);
    EXPECT_EQ(FramesPerBeat(160, 44100), 16538u); // 16537.5 rounds to even
    EXPECT_EQ(FramesPerBeat(200, 44100), 13230u);
    EXPECT_EQ(FramesPerBeat(250, 44100), 10584u);
    EXPECT_THROW(FramesPerBeat(0, 44100), std::range_error);
}

TEST_F(ClickScheduler, EveryClickStartsWithItsSoundsFirstFrameAndHoldsNoHeaderByte) {
    Start(250, 3);
    const auto& high = thread_->ClickHighSound();
    const auto& low = thread_->ClickLowSound();
    ASSERT_EQ(high.File().size(), 3576u);
    ASSERT_EQ(low.File().size(), 3536u);
    // A whole click, reassembled across the buffer boundary, equals the first 512 frames of its sound.
    std::vector<int16_t> track;
    for (int b = 0; b < 3 * 21 + 2; ++b) {
        auto buffer = Callback();
        track.insert(track.end(), buffer.begin(), buffer.end());
    }
    for (int beat = 0; beat < 3; ++beat) {
        SCOPED_TRACE(beat);
        const int16_t* click = track.data() + 2 * beat * 10584;
        const TClickSound& sound = beat == 0 ? high : low;
        EXPECT_EQ(std::memcmp(click, sound.Samples(), 2048), 0);
        EXPECT_NE(std::memcmp(click, sound.File().data(), 44), 0);
        EXPECT_TRUE(std::all_of(click + 1024, click + 2 * 10584, [](int16_t s) { return s == 0; }))
            << "only 512 frames of the sound are played";
    }
}

TEST_F(ClickScheduler, MetreChangeFromSevenToThreeRestartsTheBarAtTheNextAdvance) {
    Start(250, 7);
    Set(CurrentBeat, 6);
    Callback(); // click of beat 6
    Set(BeatsPerBar, 3);
    for (int b = 1; b < 20 * 3 + 1; ++b)
        Callback();
    EXPECT_EQ(window_.Beats, (std::vector<int>{6, 1, 2}));
}

TEST_F(ClickScheduler, StopAndStartMidBarContinuesWithTheBeatThatWasDue) {
    Start(120, 4);
    for (int b = 0; b < 43 + 20; ++b) // beats 1 and 2 have sounded and been counted
        Callback();
    ASSERT_EQ(window_.Beats, (std::vector<int>{1, 2}));
    Set(MetronomeRunning, false);
    Callback();
    EXPECT_EQ(FrameCounter.load(), 0u);
    for (int b = 0; b < 100; ++b)
        EXPECT_TRUE(IsSilent(Callback()));
    EXPECT_EQ(window_.Beats.size(), 2u) << "no beat message while stopped";
    Set(MetronomeRunning, true);
    const auto onsets = Onsets(43 + 20);
    ASSERT_FALSE(onsets.empty());
    EXPECT_EQ(onsets.front().frame, 0u) << "the click starts with the first buffer after the start";
    EXPECT_FALSE(onsets.front().accent);
    EXPECT_EQ(window_.Beats, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ClickScheduler, TimerOutputsLeaveTheStreamSilent) {
    Start(250, 4);
    Set(ClickDevice, cdMidi);
    for (int b = 0; b < 60; ++b)
        EXPECT_TRUE(IsSilent(Callback()));
    EXPECT_TRUE(window_.Beats.empty()) << "the timer path posts the beats of the MIDI output";
}

TEST_F(ClickScheduler, NoAllocationInTenThousandCallbacks) {
    if (!enginetest::AllocationCountingAvailable())
        GTEST_SKIP() << "ThreadSanitizer replaces operator new; counted in the other builds";
    Start(250, 7);
    std::vector<int16_t> buffer(1024);
    Callback(); // first touch of everything the callback uses
    enginetest::BeginCountingAllocations();
    for (int i = 0; i < 10000; ++i) {
        if (i % 2000 == 0)
            Set(BPM, 25 + i / 100);
        AudioStreamCallback(nullptr, buffer.data(), 512, nullptr, 0, nullptr);
    }
    EXPECT_EQ(enginetest::EndCountingAllocations(), 0);
    EXPECT_GT(pump_.DeliverPostedMessages(), 0u) << "beat messages were posted meanwhile";
}

// The same with a speaker tone mixed in and callbacks of any size, as a host through ALSA makes them.
TEST_F(ClickScheduler, NoAllocationWithSpeakerTonesAndOddCallbackSizes) {
    if (!enginetest::AllocationCountingAvailable())
        GTEST_SKIP() << "ThreadSanitizer replaces operator new; counted in the other builds";
    Start(250, 7);
    std::vector<int16_t> buffer(2 * 4096);
    Callback();
    platform::BeepAt(2999, 3, platform::TMonotonicClock::now()); // first look for a speaker device
    enginetest::BeginCountingAllocations();
    const unsigned long sizes[] = {940, 1024, 7, 4096, 513};
    for (int i = 0; i < 5000; ++i) {
        if (i % 50 == 0)
            platform::BeepAt(2223, 3, platform::TMonotonicClock::now()); // the call the timer path makes
        AudioStreamCallback(nullptr, buffer.data(), sizes[i % 5], nullptr, 0, nullptr);
    }
    EXPECT_EQ(enginetest::EndCountingAllocations(), 0);
    EXPECT_GT(pump_.DeliverPostedMessages(), 0u) << "beat messages were posted meanwhile";
}

TEST(StreamCallback, PlaysSilenceWithoutAnEngine) {
    ASSERT_EQ(PortAudioThread.load(), nullptr);
    std::vector<int16_t> buffer(1024, 123);
    EXPECT_EQ(AudioStreamCallback(nullptr, buffer.data(), 512, nullptr, 0, nullptr), paContinue);
    EXPECT_TRUE(IsSilent(buffer));
}
