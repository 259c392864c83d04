// The metronome thread's own loop firing MIDI and PC-speaker beats in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "EngineFixture.h"

using namespace engine;
using namespace std::chrono;

namespace {

class RecordingSink : public TTimerClickSink {
public:
    struct Click {
        steady_clock::time_point at;
        steady_clock::time_point due;
        bool midi;
        bool accent;
        uint32_t frequency;
        uint32_t ms;
    };
    void MidiClick(const TMidiBeatClick& click) override {
        Add({steady_clock::now(), click.Due, true, click.Voice == rhythm::TVoice::Accent, 0, 0});
    }
    void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due) override {
        Add({steady_clock::now(), due, false, false, frequencyHz, durationMs});
    }
    std::vector<Click> Clicks() {
        std::lock_guard lock(mutex_);
        return clicks_;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return clicks_.size();
    }

private:
    void Add(const Click& click) {
        std::lock_guard lock(mutex_);
        clicks_.push_back(click);
    }
    std::mutex mutex_;
    std::vector<Click> clicks_;
};

} // namespace

class TimerPath : public enginetest::EngineFixture {
protected:
    // Runs the real loop until `beats` clicks have been recorded, then stops it.
    std::vector<RecordingSink::Click> Run(uint8_t device, int bpm, int beatsPerBar, std::size_t beats) {
        thread_->SetTimerClickSink(&sink_);
        Set(ClickDevice, device);
        Start(bpm, beatsPerBar);
        thread_->Resume();
        const auto limit = steady_clock::now() + beats * TBeatSchedule::Interval(bpm) + seconds(5);
        while (sink_.Count() < beats && steady_clock::now() < limit) {
            std::this_thread::sleep_for(milliseconds(5));
            pump_.DeliverPostedMessages();
        }
        Set(MetronomeRunning, false);
        thread_->Suspend();
        pump_.DeliverPostedMessages();
        auto clicks = sink_.Clicks();
        clicks.resize(std::min(clicks.size(), beats));
        return clicks;
    }

    RecordingSink sink_;
};

// What cannot flake on a loaded machine: the count, the order, no beat handed out before its due time,
// due times on the grid with no drift that adds up (the old rule lost at least 1 ms a beat, 60 ms
// here), and no beat held back for long. Each click is judged against its own due time: the first
// click's arrival is no reference, a busy machine can hand that one over late. The timing figures
// themselves are measured in bench/engine.
TEST_F(TimerPath, SixtyBeatsAt250BpmComeInOrderWithoutDrift) {
    const auto clicks = Run(cdMidi, 250, 4, 61);
    ASSERT_EQ(clicks.size(), 61u);
    const auto interval = TBeatSchedule::Interval(250);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].accent, i % 4 == 0) << "beat " << i;
        EXPECT_GE(clicks[i].at, clicks[i].due) << "early: beat " << i;
        EXPECT_LT(clicks[i].at - clicks[i].due, interval) << "held back past the next beat: beat " << i;
        const auto grid = clicks[i].due - clicks[0].due - int64_t(i) * interval;
        EXPECT_LE(std::chrono::abs(grid), microseconds(1))
            << "off the grid by " << grid.count() << " ns: beat " << i;
    }
    ASSERT_GE(window_.Beats.size(), 61u);
    for (std::size_t i = 0; i < 61; ++i)
        EXPECT_EQ(window_.Beats[i], int(i % 4) + 1) << "message " << i;
}

TEST_F(TimerPath, SpeakerTonesAreHighOnTheAccentForThreeMilliseconds) {
    const auto clicks = Run(cdPcSpeaker, 250, 3, 4);
    ASSERT_EQ(clicks.size(), 4u);
    const uint32_t expected[] = {2999, 2223, 2223, 2999};
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_FALSE(clicks[i].midi);
        EXPECT_EQ(clicks[i].frequency, expected[i]) << "beat " << i;
        EXPECT_EQ(clicks[i].ms, 3u);
    }
}

TEST_F(TimerPath, AudioOutputFiresNothingOnTheTimer) {
    thread_->SetTimerClickSink(&sink_);
    Start(250, 4); // ClickDevice stays Audio
    thread_->Resume();
    std::this_thread::sleep_for(milliseconds(50));
    const uint64_t settled = thread_->WakeUps(); // the changes made before the resume
    std::this_thread::sleep_for(milliseconds(600));
    EXPECT_EQ(thread_->WakeUps(), settled) << "the thread sleeps while the click runs on the audio path";
    thread_->Suspend();
    EXPECT_EQ(sink_.Count(), 0u);
    pump_.DeliverPostedMessages();
    EXPECT_TRUE(window_.Beats.empty());
}
