// The metronome thread sleeps until it has something to do: a due beat of the timer path, a posted
// command, a change of the running state, tempo or output kind, or a suspension. Shown by its count of
// wake-ups, never by how long something took.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "EngineFixture.h"

using namespace engine;
using namespace std::chrono;

namespace {

// Records the commands the thread handles, in order.
class RecordingThread : public TTaktolinoPortaudioThread {
public:
    explicit RecordingThread(TNewThreadManager& manager)
        : TTaktolinoPortaudioThread(manager, &AudioStreamCallback, true) {}
    bool HandleThreadMessage(const TThreadMessageObject& message) override {
        std::lock_guard lock(mutex_);
        handled_.push_back(message.MessageName);
        return false;
    }
    std::vector<std::string> Handled() {
        std::lock_guard lock(mutex_);
        return handled_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> handled_;
};

class CountingSink : public TTimerClickSink {
public:
    void MidiClick(const TMidiBeatClick&) override { ++clicks; }
    void SpeakerTone(uint32_t, uint32_t, platform::TMonotonicTime) override { ++clicks; }
    std::atomic<int> clicks{0};
};

// Waits until `pred` holds; the bound only keeps a broken build from hanging the suite.
template <typename Pred> bool Eventually(Pred pred) {
    const auto giveUp = steady_clock::now() + seconds(10);
    while (!pred() && steady_clock::now() < giveUp)
        std::this_thread::sleep_for(microseconds(200));
    return pred();
}

} // namespace

class ThreadWakeUp : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMetronomeState();
        thread_ = std::make_unique<RecordingThread>(manager_);
        thread_->SetTimerClickSink(&sink_);
    }
    void TearDown() override {
        thread_.reset();
        ResetMetronomeState();
    }
    // Lets the thread settle into its sleep; a polling loop would make passes meanwhile.
    void Idle() { std::this_thread::sleep_for(milliseconds(60)); }

    TNewThreadManager manager_;
    std::unique_ptr<RecordingThread> thread_;
    CountingSink sink_;
};

TEST_F(ThreadWakeUp, StoppedOrClickingOnTheAudioPathItDoesNotWake) {
    thread_->Resume();
    Idle();
    EXPECT_EQ(thread_->WakeUps(), 0u) << "stopped";
    Set(BPM, 250);
    Set(MetronomeRunning, true); // ClickDevice is Audio
    ASSERT_TRUE(Eventually([&] { return thread_->WakeUps() >= 1; }));
    Idle();
    const uint64_t woken = thread_->WakeUps();
    EXPECT_LE(woken, 2u) << "one wake-up per change at most";
    Idle();
    EXPECT_EQ(thread_->WakeUps(), woken) << "the audio path needs nothing from the thread";
    EXPECT_EQ(sink_.clicks, 0);
}

TEST_F(ThreadWakeUp, APostedCommandIsHandledAtOnceAndCommandsInOrder) {
    thread_->Resume();
    Idle();
    for (const char* name : {"A", "B", "C"})
        manager_.PostToThread(PortAudioThreadName, name, "");
    ASSERT_TRUE(Eventually([&] { return thread_->Handled().size() == 3; }));
    EXPECT_EQ(thread_->Handled(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_GE(thread_->WakeUps(), 1u);
    EXPECT_LE(thread_->WakeUps(), 3u) << "woken by the posts, not by a poll";
}

TEST_F(ThreadWakeUp, AStartOnTheTimerPathFiresItsFirstBeatBecauseTheThreadWasWoken) {
    Set(ClickDevice, cdMidi);
    Set(BPM, 25); // the next beat is 2.4 s away: no second wake-up meanwhile
    thread_->Resume();
    Idle();
    const uint64_t asleep = thread_->WakeUps(); // the two changes before the start may count one
    Idle();
    ASSERT_EQ(thread_->WakeUps(), asleep);
    SetMetronomeRunning(true);
    ASSERT_TRUE(Eventually([&] { return sink_.clicks == 1; }));
    EXPECT_EQ(thread_->WakeUps(), asleep + 1);
    SetMetronomeRunning(false);
    ASSERT_TRUE(Eventually([&] { return thread_->WakeUps() == asleep + 2; }));
    Idle();
    EXPECT_EQ(thread_->WakeUps(), asleep + 2) << "stopped again: asleep until the next change";
    EXPECT_EQ(sink_.clicks, 1);
}

TEST_F(ThreadWakeUp, ASleepingThreadNoticesASuspension) {
    thread_->Resume();
    Idle();
    auto suspended = std::async(std::launch::async, [&] { thread_->Suspend(); });
    ASSERT_EQ(suspended.wait_for(seconds(10)), std::future_status::ready) << "Suspend hangs";
    EXPECT_TRUE(thread_->Suspended());
    manager_.PostToThread(PortAudioThreadName, "A", "");
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_TRUE(thread_->Handled().empty()) << "a parked thread handles nothing";
    thread_->Resume();
    EXPECT_TRUE(Eventually([&] { return thread_->Handled().size() == 1; }));
}

// Each change comes while the thread is on its way back to sleep after the previous one: a wake-up
// lost there would leave it asleep for good.
TEST_F(ThreadWakeUp, NoWakeUpIsLostWhenAChangeRacesTheThreadGoingToSleep) {
    thread_->Resume();
    for (int i = 0; i < 2000; ++i) {
        const uint64_t before = thread_->WakeUps();
        if (i % 2 == 0)
            Set(BPM, 25 + i % 200);
        else
            Set(ClickDevice, (i / 2) % 2 ? cdAudio : cdPcSpeaker); // stopped: changes only
        ASSERT_TRUE(Eventually([&] { return thread_->WakeUps() > before; })) << "change " << i;
    }
    for (int i = 0; i < 2000; ++i) {
        manager_.PostToThread(PortAudioThreadName, std::to_string(i), "");
        ASSERT_TRUE(Eventually([&] { return thread_->Handled().size() == std::size_t(i) + 1; }))
            << "command " << i;
    }
    EXPECT_EQ(sink_.clicks, 0);
}
