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
        bool midi;
        bool accent;
        uint32_t frequency;
        uint32_t ms;
    };
    void MidiClick(bool accent) override { Add({steady_clock::now(), true, accent, 0, 0}); }
    void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs) override {
        Add({steady_clock::now(), false, false, frequencyHz, durationMs});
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

TEST_F(TimerPath, HundredBeatsAt250BpmTakeHundredTimes240Milliseconds) {
    const auto clicks = Run(cdMidi, 250, 4, 101);
    ASSERT_EQ(clicks.size(), 101u);
    const auto span = duration_cast<microseconds>(clicks.back().at - clicks.front().at);
    // The schedule does not drift: the span is off only by the last beat's wake-up latency.
    EXPECT_NEAR(span.count(), 100 * 240000, 5000) << "span " << span.count() << " us";
    for (std::size_t i = 0; i < clicks.size(); ++i)
        EXPECT_EQ(clicks[i].accent, i % 4 == 0) << "beat " << i;
    ASSERT_GE(window_.Beats.size(), 101u);
    EXPECT_EQ(std::vector<int>(window_.Beats.begin(), window_.Beats.begin() + 5),
              (std::vector<int>{1, 2, 3, 4, 1}));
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
    std::this_thread::sleep_for(milliseconds(600));
    thread_->Suspend();
    EXPECT_EQ(sink_.Count(), 0u);
    EXPECT_NE(thread_->LastBeatTick(), 0u) << "the timer still runs and keeps its tick";
    pump_.DeliverPostedMessages();
    EXPECT_TRUE(window_.Beats.empty());
}
