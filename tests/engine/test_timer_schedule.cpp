// The timer path (MIDI, PC speaker) with the time passed in, and the hand-over of the beat between it
// and the audio path when the output kind changes while running.
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"

using namespace engine;
using namespace std::chrono;
using platform::TMonotonicTime;

namespace {

class CountingSink : public TTimerClickSink {
public:
    void MidiClick(const TMidiBeatClick& click) override {
        Accents.push_back(click.Voice == rhythm::TVoice::Accent);
        MidiDue.push_back(click.Due);
    }
    void SpeakerTone(uint32_t frequencyHz, uint32_t, platform::TMonotonicTime) override {
        Accents.push_back(frequencyHz == 2999);
    }
    std::vector<bool> Accents;
    std::vector<platform::TMonotonicTime> MidiDue;
};

} // namespace

class TimerSchedule : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        thread_->SetTimerClickSink(&sink_);
    }

    // The metronome thread's passes: at each due time, and when woken by a change. Returns the time of
    // every beat fired.
    std::vector<TMonotonicTime> RunUntil(TMonotonicTime end, TMonotonicTime from) {
        std::vector<TMonotonicTime> fired;
        TMonotonicTime t = from;
        while (t <= end) {
            const std::size_t before = sink_.Accents.size();
            const TMonotonicTime due = thread_->RunTimerPath(t);
            if (sink_.Accents.size() > before)
                fired.push_back(t);
            if (due == TMonotonicTime::max())
                break;
            t = due;
        }
        pump_.DeliverPostedMessages();
        return fired;
    }

    CountingSink sink_;
};

struct TimerTempoChange {
    const char* what;
    int fromBpm;
    int changeAtMs;
    int toBpm;
    std::vector<int> beatsAtMs;
};

class TimerTempoChangeTable : public TimerSchedule, public ::testing::WithParamInterface<TimerTempoChange> {};

// Beats at 0 ms, then: the next one new interval after the previous beat, or at once (and the grid
// from there) when the change finds that time passed.
TEST_P(TimerTempoChangeTable, KeepsPhaseNumberAndEveryMessage) {
    const TimerTempoChange& c = GetParam();
    Set(ClickDevice, cdMidi);
    Start(c.fromBpm, 4);
    const TMonotonicTime change = T0 + milliseconds(c.changeAtMs);
    auto fired = RunUntil(change - nanoseconds(1), T0);
    Set(BPM, c.toBpm); // wakes the thread: a pass at the time of the change
    const auto after = RunUntil(T0 + milliseconds(c.beatsAtMs.back()), change);
    fired.insert(fired.end(), after.begin(), after.end());

    std::vector<int> ms;
    for (TMonotonicTime t : fired)
        ms.push_back(int(duration_cast<milliseconds>(t - T0).count()));
    EXPECT_EQ(ms, c.beatsAtMs);
    ASSERT_EQ(window_.Beats.size(), fired.size());
    for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(window_.Beats[i], int(i % 4) + 1) << i;
        EXPECT_EQ(sink_.Accents[i], i % 4 == 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimerTempoChangeTable,
    ::testing::Values(TimerTempoChange{"slower120to60", 120, 600, 60, {0, 500, 1500, 2500}},
                      TimerTempoChange{"fasterNotYetDue60to120", 60, 300, 120, {0, 500, 1000, 1500}},
                      TimerTempoChange{"fasterPastDue60to250", 60, 580, 250, {0, 580, 820, 1060, 1300}},
                      // 160 ms past the new due time, less than a new beat: the grid still goes on
                      // from the beat fired at the change, not from the passed due time.
                      TimerTempoChange{"fasterPastDueWithinABeat60to250", 60, 400, 250, {0, 400, 640, 880}},
                      TimerTempoChange{"fasterPastDue25to250", 25, 1000, 250, {0, 1000, 1240, 1480}},
                      TimerTempoChange{"slower250to25", 250, 300, 25, {0, 240, 2640, 5040}}),
    [](const auto& info) { return std::string(info.param.what); });

// The MIDI services place a beat by its due time (JACK: at its frame): a pass that wakes late must
// still hand over the grid's time, not its own.
TEST_F(TimerSchedule, AMidiBeatCarriesItsDueTimeNotTheTimeOfALatePass) {
    Set(ClickDevice, cdMidi);
    Start(173, 4);
    const nanoseconds interval = TBeatSchedule::Interval(173);
    thread_->RunTimerPath(T0);
    thread_->RunTimerPath(T0 + interval + milliseconds(3));
    thread_->RunTimerPath(T0 + 2 * interval + microseconds(40));
    pump_.DeliverPostedMessages();
    EXPECT_EQ(sink_.MidiDue, (std::vector<TMonotonicTime>{T0, T0 + interval, T0 + 2 * interval}));
}

// Audio for 100 buffers, MIDI up to buffer 250, audio again to 380: the beat goes on 1, 2, 3, 4, 1, ... with
// one message per click, and each path starts one beat after the other's last beat was heard.
TEST_F(TimerSchedule, OutputSwitchWhileRunningHandsTheBeatOver) {
    Start(120, 4);
    const nanoseconds interval = TBeatSchedule::Interval(120);
    std::vector<int16_t> track;
    std::vector<TMonotonicTime> timerBeats;
    TMonotonicTime due = TMonotonicTime::max();
    for (uint64_t b = 0; b < 380; ++b) {
        const TMonotonicTime now = BufferTime(b);
        if (b == 100 || b == 250) {
            Set(ClickDevice, b == 100 ? cdMidi : cdAudio);
            due = thread_->RunTimerPath(now); // the change wakes the thread
        }
        while (due <= now) {
            const std::size_t before = sink_.Accents.size();
            const TMonotonicTime at = due;
            due = thread_->RunTimerPath(at);
            if (sink_.Accents.size() > before)
                timerBeats.push_back(at);
        }
        auto buffer = Callback();
        track.insert(track.end(), buffer.begin(), buffer.end());
    }

    std::vector<uint64_t> onsets;
    std::vector<bool> audioAccents;
    for (const enginetest::Onset& onset : OnsetsIn(track)) {
        onsets.push_back(onset.frame);
        audioAccents.push_back(onset.accent);
    }
    auto heard = [&](uint64_t frame) {
        return T0 + nanoseconds((frame + MaxBeatMessageDelay) * 1000000000ull / EngineSampleRate);
    };
    ASSERT_EQ(onsets.size(), 6u); // 0, 22050, 44100; then three after the switch back
    ASSERT_EQ(timerBeats.size(), 3u);
    EXPECT_EQ(onsets[2], 44100u);
    EXPECT_NEAR(double((timerBeats[0] - heard(onsets[2])).count()), double(interval.count()), 1000.0)
        << "the timer's first beat: one beat after the last audio click was heard";
    EXPECT_NEAR(double((heard(onsets[3]) - timerBeats[2]).count()), double(interval.count()), 23000.0)
        << "the audio path's first click: one beat (within a frame) after the timer's last beat";
    EXPECT_EQ(onsets[4] - onsets[3], 22050u);

    EXPECT_EQ(window_.Beats.size(), onsets.size() + timerBeats.size()) << "every click counted once";
    for (std::size_t i = 0; i < window_.Beats.size(); ++i)
        EXPECT_EQ(window_.Beats[i], int(i % 4) + 1) << i;
    EXPECT_EQ(audioAccents, (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(sink_.Accents, (std::vector<bool>{false, true, false}));
}
