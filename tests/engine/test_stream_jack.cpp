// A real PortAudio stream on the JACK dummy server that `make test` starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "EngineFixture.h"
#include "StatusRecorder.h"
#include "platform/Dialogs.h"

using namespace engine;
using namespace std::chrono;

namespace {

bool JackServerExpected() {
    return std::getenv("JACK_DEFAULT_SERVER") && !std::getenv("TAKTOLINO_NO_JACK");
}

template <typename Pred> bool WaitUntil(Pred pred, platform::TMessagePump& pump, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    while (!pred()) {
        if (steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
        pump.DeliverPostedMessages();
    }
    return true;
}

} // namespace

class JackStream : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        if (!JackServerExpected())
            GTEST_SKIP() << "no JACK dummy server: run through `make test`, which starts one";
        EngineFixture::SetUp();
        thread_->Config->HostApi = "JACK";
        pump_.Register(&status_);
        StatusWindow.store(&status_);
    }
    void TearDown() override {
        if (!JackServerExpected())
            return;
        StatusWindow.store(nullptr);
        EngineFixture::TearDown();
        pump_.DeliverPostedMessages();
        pump_.Unregister(&status_);
    }

    enginetest::TStatusRecorder status_;
    platform::TScriptedDialogs dialogs_;
    platform::TDialogsGuard dialogsGuard_{dialogs_};
};

TEST_F(JackStream, PostedCommandsStartAStreamThatPlaysTheMetronome) {
    thread_->Resume();
    thread_->InitAndOpenStream();
    thread_->StartStream();
    ASSERT_TRUE(WaitUntil([&] { return status_.Reports.size() >= 3; }, pump_, seconds(10)));
    ASSERT_EQ(status_.Reports.size(), 3u);
    EXPECT_EQ(status_.Reports[0].Command, "InitPortaudio");
    EXPECT_EQ(status_.Reports[0].Text, "Success");
    EXPECT_EQ(status_.Reports[1].Command, "OpenStreamPortaudio");
    EXPECT_EQ(status_.Reports[1].Text, "Success");
    EXPECT_EQ(status_.Reports[2].Command, "StartPortaudio");
    EXPECT_EQ(status_.Reports[2].Code, paNoError);
    EXPECT_EQ(status_.Reports[2].Text, "");
    EXPECT_TRUE(dialogs_.Texts().empty());
    ASSERT_TRUE(thread_->OutputLatencyFrames().has_value());
    EXPECT_LE(thread_->BeatMessageDelay(), MaxBeatMessageDelay);

    // The stream calls back about 86 times a second (44100 / 512); the count runs while clicking.
    Start(250, 4);
    const uint64_t before = FrameCounter.load();
    const auto t0 = steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return window_.Beats.size() >= 5; }, pump_, seconds(10)));
    const double elapsed = duration<double>(steady_clock::now() - t0).count();
    const double buffersPerSecond = (FrameCounter.load() - before) / 512.0 / elapsed;
    EXPECT_GT(buffersPerSecond, 43);
    EXPECT_LT(buffersPerSecond, 130);
    EXPECT_EQ(std::vector<int>(window_.Beats.begin(), window_.Beats.begin() + 5),
              (std::vector<int>{1, 2, 3, 4, 1}));

    manager_.PostToThread(PortAudioThreadName, "StartPortaudio", "");
    manager_.PostToThread(PortAudioThreadName, "StartPORTAUDIO", "");
    ASSERT_TRUE(WaitUntil([&] { return status_.Reports.size() >= 4; }, pump_, seconds(5)));
    std::this_thread::sleep_for(milliseconds(100));
    pump_.DeliverPostedMessages();
    ASSERT_EQ(status_.Reports.size(), 4u) << "a command in other letter case is not answered";
    EXPECT_EQ(status_.Reports[3].Text, "DEBUG:  Error while Pa_StartStream()");
    // The fixture now destroys the engine while its stream runs: it must stop the stream first.
}

TEST_F(JackStream, StopAndCloseReturnTheStreamToInitialised) {
    thread_->Resume();
    thread_->InitAndOpenStream();
    for (const char* command :
         {"StartPortaudio", "StopPortaudio", "CloseStreamPortaudio", "TerminatePortaudio"})
        manager_.PostToThread(PortAudioThreadName, command, "");
    ASSERT_TRUE(WaitUntil([&] { return status_.Reports.size() >= 6; }, pump_, seconds(10)));
    for (const auto& report : status_.Reports)
        EXPECT_EQ(report.Code, paNoError) << report.Command << ": " << report.Text;
    EXPECT_TRUE(PortaudioTerminated.load());
    EXPECT_EQ(thread_->Config->Stream, nullptr);
}
