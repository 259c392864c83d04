// The PortAudio worker without an audio server: every failure is a report, nothing is raised and
// nothing is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "StatusRecorder.h"
#include "StderrCapture.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

using namespace engine;
using enginetest::TStatusRecorder;

// The worker is never resumed here: the test calls HandleThreadMessage directly, so the commands
// run one after another on the test's own thread and their reports come in a fixed order.
TEST(PortAudioWorker, WithoutAServerEveryFailureIsAReportAndTheTerminalStaysQuiet) {
    ::setenv("JACK_DEFAULT_SERVER", "taktolino-no-such-server", 1);
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard dialogsGuard(dialogs);
    platform::TMessagePump pump;
    TStatusRecorder recorder;
    pump.Register(&recorder);
    StatusWindow.store(&recorder);

    testsupport::TStderrCapture capture;
    {
        TNewThreadManager manager;
        TTaktolinoPortaudioThread worker(manager, &AudioStreamCallback, true);
        worker.Config->HostApi = "JACK";
        for (const char* command : {"InitPortaudio", "OpenStreamPortaudio", "StartPortaudio", "StopPortaudio",
                                    "CloseStreamPortaudio", "IsFormatSupported"}) {
            // Only the open command carries data: the callback's address as a decimal number.
            const std::string data = std::string(command) == "OpenStreamPortaudio"
                                         ? std::to_string(reinterpret_cast<intptr_t>(&AudioStreamCallback))
                                         : "";
            // True means that the command was recognised, not that it succeeded: opening without a
            // server returns true as well and shows its error only in the report.
            EXPECT_NO_THROW(EXPECT_TRUE(worker.HandleThreadMessage(TThreadMessageObject(command, data))));
        }
        EXPECT_FALSE(worker.HandleThreadMessage(TThreadMessageObject("startportaudio", "")))
            << "commands are compared with their letter case";
        EXPECT_EQ(worker.Config->OutputDevice, paNoDevice);
        EXPECT_EQ(worker.Config->InputDevice, paNoDevice);
        EXPECT_EQ(worker.Config->InputChannels, 2);
    }
    const std::string printed = capture.Text();
    // Cleared while the recorder is still alive, so that nothing keeps a pointer to it after the
    // test. The reports already posted reach it in the delivery that follows.
    StatusWindow.store(nullptr);
    pump.DeliverPostedMessages();
    pump.Unregister(&recorder);

    EXPECT_EQ(printed, "");
    // Five commands give one report each, at 0 to 4, and IsFormatSupported gives four, at 5 to 8.
    // A different count must stop the test here, since the checks below index up to 8.
    ASSERT_EQ(recorder.Reports.size(), 9u);
    const auto& r = recorder.Reports;
    EXPECT_EQ(r[0].Command, "InitPortaudio");
    EXPECT_EQ(r[0].Code, paNoError);
    EXPECT_EQ(r[1].Command, "OpenStreamPortaudio");
    EXPECT_NE(r[1].Code, paNoError);
    EXPECT_EQ(r[1].Text, Pa_GetErrorText(static_cast<PaError>(r[1].Code)));
    EXPECT_EQ(r[2].Text, "DEBUG:  Error while Pa_StartStream()");
    EXPECT_EQ(r[3].Text, "DEBUG:  Error while Pa_StopStream()");
    EXPECT_EQ(r[4].Command, "CloseStreamPortaudio");
    EXPECT_NE(r[4].Code, paNoError);
    EXPECT_EQ(r[5].Text, "INchannelCount = 2");
    EXPECT_EQ(r[8].Text, "SampleRate = 44100");
    const auto texts = dialogs.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Exception in Pa_GetDeviceInfo()");
}

TEST(PortAudioWorker, ACallbackAddressThatIsNoNumberEndsTheRunWithItsError) {
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard dialogsGuard(dialogs);
    TNewThreadManager manager;
    TTaktolinoPortaudioThread worker(manager, &AudioStreamCallback, true);
    // Posted before Resume, so the message is already waiting when the thread starts. The text
    // begins with digits on purpose: a conversion that stopped at the first letter would accept it
    // as 12.
    manager.PostToThread(PortAudioThreadName, "OpenStreamPortaudio", "12ab");
    worker.Resume();
    worker.WaitFor();
    // The error is read only after WaitFor, when the thread has finished. The check must be an
    // ASSERT, because rethrowing an empty exception_ptr is undefined.
    ASSERT_TRUE(worker.FatalException());
    EXPECT_THROW(std::rethrow_exception(worker.FatalException()), platform::Exception);
}

TEST(EngineLifecycle, CreateAndTerminatePublishAndClearTheGlobals) {
    TaktolinoCreateThreadManagerAndPAThread();
    ASSERT_NE(EngineThreadManager, nullptr);
    ASSERT_NE(PortAudioThread.load(), nullptr);
    EXPECT_TRUE(EngineThreadManager->PostToThread("portaudiothread", "Nothing", ""));
    TerminateThreadManagerAndPAThread();
    EXPECT_EQ(EngineThreadManager, nullptr);
    EXPECT_EQ(PortAudioThread.load(), nullptr);
}

// The beat messages trail the clicks by the stream's output latency: a report that cannot be true
// gives way to the latency that was asked for.
struct LatencyCase {
    const char* what;
    // Both latencies are in seconds and the expected result is in frames at 44100 per second, so
    // 0.1 becomes 4410.
    double reported;
    double suggested;
    uint32_t frames;
    // GoogleTest finds this by argument-dependent lookup and names the case in a failure instead
    // of dumping its bytes.
    friend void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.what; }
};

class TrustedLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(TrustedLatency, FallsBackToTheLatencyAskedFor) {
    const LatencyCase& c = GetParam();
    EXPECT_EQ(TrustedLatencyFrames(c.reported, c.suggested), c.frames);
}

// The upper bound is inclusive: 2.0 seconds is kept and gives 88200 frames, while 30.0 gives way
// to 0.1 and 4410. With -1.0 reported and 0.0 asked for, the result is 0 frames, so a negative
// number never reaches the unsigned count.
INSTANTIATE_TEST_SUITE_P(Table, TrustedLatency,
                         ::testing::Values(LatencyCase{"plausibleReport", 1024 / 44100.0, 0.1, 1024},
                                           LatencyCase{"negativeFromPipeWiresJack", -1024 / 44100.0,
                                                       4096 / 44100.0, 4096},
                                           LatencyCase{"zero", 0.0, 512 / 44100.0, 512},
                                           LatencyCase{"notANumber", std::nan(""), 2048 / 44100.0, 2048},
                                           LatencyCase{"overTwoSeconds", 30.0, 0.1, 4410},
                                           LatencyCase{"twoSecondsStillTrusted", 2.0, 0.1, 88200},
                                           LatencyCase{"neitherPlausible", -1.0, 0.0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });
