// A real PortAudio stream on the JACK dummy server that `make test` starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <pa_jack.h>

#include "EngineFixture.h"
#include "JackPorts.h"
#include "JackRecorder.h"
#include "StatusRecorder.h"
#include "engine/OutputDevices.h"
#include "platform/Beep.h"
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

    // The worker as the program starts it: library, stream and start, each reported a success.
    void OpenAndStart() {
        thread_->Resume();
        thread_->InitAndOpenStream();
        thread_->StartStream();
        ASSERT_TRUE(WaitUntil([&] { return status_.Reports.size() >= 3; }, pump_, seconds(10)));
        for (const auto& report : status_.Reports)
            ASSERT_EQ(report.Code, paNoError) << report.Command << ": " << report.Text;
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

namespace {

// The ports connected to each of the server's physical ports of one direction, "system:capture_1" …
std::vector<std::string> ConnectionsOfPhysicalPorts(unsigned long direction) {
    std::vector<std::string> connections;
    jack_client_t* probe = jack_client_open("taktolino-probe", JackNoStartServer, nullptr);
    if (!probe)
        return {"(no JACK client could be opened)"};
    if (const char** ports =
            jack_get_ports(probe, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | direction)) {
        for (const char** port = ports; *port; ++port)
            if (const char** peers = jack_port_get_all_connections(probe, jack_port_by_name(probe, *port))) {
                for (const char** peer = peers; *peer; ++peer)
                    connections.push_back(std::string(*port) + " -> " + *peer);
                jack_free(peers);
            }
        jack_free(ports);
    }
    jack_client_close(probe);
    return connections;
}

std::string CallbackAddress() {
    return std::to_string(reinterpret_cast<intptr_t>(&AudioStreamCallback));
}

} // namespace

// The metronome plays and never records, although the server offers a default input.
TEST_F(JackStream, TheStreamHasNoInputSide) {
    for (const char* command : {"InitPortaudio", "OpenStreamPortaudio", "StartPortaudio"})
        ASSERT_TRUE(thread_->HandleThreadMessage(TThreadMessageObject(command, CallbackAddress())));
    pump_.DeliverPostedMessages();
    ASSERT_EQ(status_.Reports.size(), 3u);
    for (const auto& report : status_.Reports)
        ASSERT_EQ(report.Code, paNoError) << report.Command << ": " << report.Text;
    ASSERT_GE(thread_->Config->InputDevice, 0)
        << "the server has capture ports, so an input side was possible";
    EXPECT_GT(thread_->InputParameters.channelCount, 0)
        << "the input parameters are still filled for the reports";

    const PaStreamInfo* info = Pa_GetStreamInfo(thread_->Config->Stream);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->inputLatency, 0.0);
    EXPECT_GT(info->outputLatency, 0.0);
    EXPECT_EQ(ConnectionsOfPhysicalPorts(JackPortIsOutput), std::vector<std::string>{})
        << "a capture port is connected";
    EXPECT_FALSE(ConnectionsOfPhysicalPorts(JackPortIsInput).empty())
        << "the click reaches the playback ports";
}

// The worker keeps the stream's handle until the stream is really closed.
struct StreamStep {
    const char* Command; // "OpenStreamPortaudio@12345" opens at a rate the server refuses
    bool Succeeds;
    enum { None, Stopped, Running } After;
};

struct StreamCase {
    const char* Name;
    std::vector<StreamStep> Steps;
};

class StreamHandle : public JackStream, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamHandle, IsKeptUntilTheStreamIsReallyClosed) {
    std::size_t reports = 0;
    for (const StreamStep& step : GetParam().Steps) {
        std::string command = step.Command;
        const double rate = thread_->Config->SampleRate;
        if (command == "OpenStreamPortaudio@12345") {
            command = "OpenStreamPortaudio";
            thread_->Config->SampleRate = 12345;
        }
        ASSERT_TRUE(thread_->HandleThreadMessage(TThreadMessageObject(command, CallbackAddress())));
        thread_->Config->SampleRate = rate;
        pump_.DeliverPostedMessages();
        ASSERT_EQ(status_.Reports.size(), ++reports);
        const auto& report = status_.Reports.back();
        EXPECT_EQ(report.Code == paNoError, step.Succeeds) << step.Command << ": " << report.Text;

        PaStream* stream = thread_->Config->Stream;
        switch (step.After) {
        case StreamStep::None:
            EXPECT_EQ(stream, nullptr) << "after " << step.Command;
            break;
        case StreamStep::Stopped:
            ASSERT_NE(stream, nullptr) << "after " << step.Command;
            EXPECT_EQ(Pa_IsStreamStopped(stream), 1) << "after " << step.Command;
            break;
        case StreamStep::Running:
            ASSERT_NE(stream, nullptr) << "after " << step.Command;
            EXPECT_EQ(Pa_IsStreamActive(stream), 1) << "after " << step.Command;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, StreamHandle,
                         ::testing::Values(StreamCase{"TerminateThatDoesNotBalanceTheFirstInit",
                                                      {{"InitPortaudio", true, StreamStep::None},
                                                       {"InitPortaudio", true, StreamStep::None},
                                                       {"OpenStreamPortaudio", true, StreamStep::Stopped},
                                                       {"StartPortaudio", true, StreamStep::Running},
                                                       {"TerminatePortaudio", true, StreamStep::Running},
                                                       {"StopPortaudio", true, StreamStep::Stopped},
                                                       {"CloseStreamPortaudio", true, StreamStep::None},
                                                       {"TerminatePortaudio", true, StreamStep::None}}},
                                           StreamCase{"TerminateThatBalancesTheFirstInitClosesTheStream",
                                                      {{"InitPortaudio", true, StreamStep::None},
                                                       {"InitPortaudio", true, StreamStep::None},
                                                       {"OpenStreamPortaudio", true, StreamStep::Stopped},
                                                       {"StartPortaudio", true, StreamStep::Running},
                                                       {"TerminatePortaudio", true, StreamStep::Running},
                                                       {"TerminatePortaudio", true, StreamStep::None}}},
                                           StreamCase{
                                               "FailingSecondOpenKeepsTheRunningStream",
                                               {{"InitPortaudio", true, StreamStep::None},
                                                {"OpenStreamPortaudio", true, StreamStep::Stopped},
                                                {"StartPortaudio", true, StreamStep::Running},
                                                {"OpenStreamPortaudio@12345", false, StreamStep::Running},
                                                {"StopPortaudio", true, StreamStep::Stopped},
                                                {"CloseStreamPortaudio", true, StreamStep::None}}},
                                           StreamCase{"SecondOpenReplacesTheHeldStream",
                                                      {{"InitPortaudio", true, StreamStep::None},
                                                       {"OpenStreamPortaudio", true, StreamStep::Stopped},
                                                       {"StartPortaudio", true, StreamStep::Running},
                                                       {"OpenStreamPortaudio", true, StreamStep::Stopped},
                                                       {"StartPortaudio", true, StreamStep::Running},
                                                       {"StopPortaudio", true, StreamStep::Stopped},
                                                       {"CloseStreamPortaudio", true, StreamStep::None},
                                                       {"CloseStreamPortaudio", false, StreamStep::None}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The PC-speaker output on a machine without a speaker: the tone is mixed into the stream, and a JACK
// client of ours records the stream's ports. Each tone starts on the frame nearest to its beat's due
// time, so at 133 BPM (a beat of 451127820 ns, 19894.74 frames) every gap is 19894 or 19895 frames
// and the onsets never stray a whole frame from the due times.
TEST_F(JackStream, SpeakerToneRecordedFromTheStreamKeepsItsGapsToTheFrame) {
    if (platform::HasPcSpeaker())
        GTEST_SKIP() << "this machine has a PC speaker: the tone goes there, not into the stream";
    ASSERT_NO_FATAL_FAILURE(OpenAndStart());
    const char* client = nullptr;
    ASSERT_EQ(PaJack_GetClientName(&client), paNoError);

    const int beats = 16;
    testsupport::TJackRecorder recorder("taktolino-tone-recorder", beats + 10);
    ASSERT_TRUE(recorder.Open());
    ASSERT_EQ(recorder.ConnectFrom(("^" + std::string(client) + ":").c_str()), 2);
    // As in the program, the stream has run a while before the user starts the click.
    std::this_thread::sleep_for(seconds(1));
    Set(ClickDevice, cdPcSpeaker);
    Start(133, 4);
    ASSERT_TRUE(WaitUntil([&] { return recorder.onsets.Count() >= beats; }, pump_, seconds(20)));
    Set(MetronomeRunning, false);
    recorder.Close();

    const double interval = double(TBeatSchedule::Interval(133).count()) * EngineSampleRate / 1e9;
    const auto& onsets = recorder.onsets;
    // A JACK xrun (a server starved by the other tests) moves the recorder's frame clock: the gap
    // across it is not judged, and the onsets after it are measured from the first one after it.
    std::size_t from = 0, acrossXruns = 0;
    for (std::size_t k = 1; k < onsets.Count(); ++k) {
        if (recorder.XrunBetween(onsets[k - 1].Frame, onsets[k].Frame)) {
            ++acrossXruns;
            from = k;
            continue;
        }
        const int64_t gap = int64_t(onsets[k].Frame - onsets[k - 1].Frame);
        EXPECT_TRUE(gap == 19894 || gap == 19895) << "gap " << k << ": " << gap;
        const double drift = double(onsets[k].Frame - onsets[from].Frame) - double(k - from) * interval;
        EXPECT_LT(std::abs(drift), 1.0) << "onset " << k;
    }
    EXPECT_LE(acrossXruns, 2u) << "too many JACK xruns to judge the gaps";
    EXPECT_EQ(thread_->LateTones(), 0u);
}

namespace {

using testsupport::PortsOfClient;

constexpr const char* JackDevice = "JACK Audio Connection Kit: system";

// Watches the ports of one client come and go, from before a change to after it: the most it held at
// once tells whether a second stream stood beside the first. A port is known by its handle, as the
// notice of its going may come when its name is gone or its slot holds a newer port.
class TPortWatch {
public:
    explicit TPortWatch(const std::string& client) : prefix_(client + ":") {
        probe_ = jack_client_open("taktolino-port-watch", JackNoStartServer, nullptr);
        if (!probe_)
            return;
        jack_set_port_registration_callback(probe_, &Registered, this);
        jack_activate(probe_);
        std::lock_guard lock(mutex_);
        for (const std::string& name : PortsOfClient(client))
            if (const jack_port_t* port = jack_port_by_name(probe_, name.c_str()))
                live_.insert(port);
        most_ = live_.size();
    }
    ~TPortWatch() {
        if (probe_)
            jack_client_close(probe_);
    }
    bool Open() const { return probe_ != nullptr; }
    std::size_t Most() {
        std::lock_guard lock(mutex_);
        return most_;
    }
    std::size_t Live() {
        std::lock_guard lock(mutex_);
        return live_.size();
    }

private:
    static void Registered(jack_port_id_t id, int registered, void* arg) {
        auto* self = static_cast<TPortWatch*>(arg);
        const jack_port_t* port = jack_port_by_id(self->probe_, id);
        std::lock_guard lock(self->mutex_);
        if (!registered) {
            self->live_.erase(port);
            return;
        }
        if (port && std::string(jack_port_name(port)).starts_with(self->prefix_))
            self->live_.insert(port);
        self->most_ = std::max(self->most_, self->live_.size());
    }

    std::string prefix_;
    jack_client_t* probe_ = nullptr;
    std::mutex mutex_;
    std::set<const jack_port_t*> live_;
    std::size_t most_ = 0;
};

} // namespace

class OutputDeviceChoice : public JackStream {
protected:
    // The worker as the program runs it, clicking at 250 BPM, its first reports delivered.
    void StartClicking() {
        ASSERT_NO_FATAL_FAILURE(OpenAndStart());
        Start(250, 4);
        ASSERT_TRUE(PaJack_GetClientName(&client_) == paNoError && client_);
    }

    // The next report of `command`, waited for.
    const enginetest::TStatusRecorder::Report* Answer(const std::string& command) {
        const auto found = [&]() -> const enginetest::TStatusRecorder::Report* {
            for (std::size_t i = seen_; i < status_.Reports.size(); ++i)
                if (status_.Reports[i].Command == command) {
                    seen_ = i + 1;
                    return &status_.Reports[i];
                }
            return nullptr;
        };
        const enginetest::TStatusRecorder::Report* report = nullptr;
        WaitUntil([&] { return (report = found()) != nullptr; }, pump_, seconds(10));
        return report;
    }

    // The click goes on: beat messages keep coming after the change.
    void ExpectBeatsGoOn() {
        const std::size_t before = window_.Beats.size();
        EXPECT_TRUE(WaitUntil([&] { return window_.Beats.size() >= before + 3; }, pump_, seconds(10)))
            << "no beats after the change";
        EXPECT_EQ(Pa_IsStreamActive(thread_->Config->Stream), 1);
    }

    std::size_t seen_ = 0;
    const char* client_ = nullptr;
};

TEST_F(OutputDeviceChoice, ListHoldsTheJackDevice) {
    ASSERT_NO_FATAL_FAILURE(StartClicking());
    thread_->ListOutputDevices();
    const auto* report = Answer("ListOutputDevices");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Code, paNoError);
    const std::vector<std::string> names = SplitNames(report->Text);
    EXPECT_NE(std::find(names.begin(), names.end(), JackDevice), names.end()) << report->Text;
    std::cout << "output devices:\n" << report->Text << "\n";
}

// A change re-opens the stream in place of the old one: one stream of ours on the server afterwards, its
// two playback ports, and the click goes on.
TEST_F(OutputDeviceChoice, ChoosingADeviceReopensTheStreamAlone) {
    ASSERT_NO_FATAL_FAILURE(StartClicking());
    ASSERT_EQ(PortsOfClient(client_).size(), 2u);
    for (const char* name : {JackDevice, "", JackDevice}) {
        TPortWatch watch(client_);
        ASSERT_TRUE(watch.Open());
        thread_->SelectOutputDevice(name);
        const auto* report = Answer("SelectOutputDevice");
        ASSERT_NE(report, nullptr) << name;
        EXPECT_EQ(report->Code, paNoError) << name << ": " << report->Text;
        EXPECT_EQ(thread_->Config->OutputDeviceName, name);
        EXPECT_EQ(PortsOfClient(client_).size(), 2u) << name;
        ExpectBeatsGoOn();
        EXPECT_EQ(watch.Most(), 2u) << name << ": the new stream opened beside the old one";
        EXPECT_EQ(watch.Live(), 2u) << name;
    }
    for (const auto& report : status_.Reports)
        EXPECT_NE(report.Command, OutputDeviceMissingReport) << report.Text;
}

// A name not there today gives way to "Standard", with one report for the window, and the stream runs.
TEST_F(OutputDeviceChoice, NameNotThereFallsBackToStandard) {
    ASSERT_NO_FATAL_FAILURE(StartClicking());
    thread_->SelectOutputDevice("ALSA: USB Audio CODEC (hw:3,0)");
    const auto* missing = Answer(OutputDeviceMissingReport);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Text, "ALSA: USB Audio CODEC (hw:3,0)");
    const auto* report = Answer("SelectOutputDevice");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Code, paNoError) << report->Text;
    EXPECT_EQ(thread_->Config->OutputDeviceName, "");
    EXPECT_EQ(PortsOfClient(client_).size(), 2u);
    ExpectBeatsGoOn();
    std::size_t missingReports = 0;
    for (const auto& r : status_.Reports)
        missingReports += r.Command == OutputDeviceMissingReport;
    EXPECT_EQ(missingReports, 1u);
}

// A chosen device that is there but does not open (here: at a rate the server refuses) also gives way
// to "Standard", told once; the attempt on "Standard" reports how it went.
TEST_F(OutputDeviceChoice, DeviceThatDoesNotOpenGivesWayToStandard) {
    ASSERT_TRUE(thread_->HandleThreadMessage(TThreadMessageObject("InitPortaudio", "")));
    const double rate = thread_->Config->SampleRate;
    thread_->Config->SampleRate = 12345;
    ASSERT_TRUE(thread_->HandleThreadMessage(TThreadMessageObject("SelectOutputDevice", JackDevice)));
    thread_->Config->SampleRate = rate;
    pump_.DeliverPostedMessages();
    std::vector<std::pair<std::string, std::string>> reports;
    for (const auto& report : status_.Reports)
        reports.emplace_back(report.Command, report.Code == paNoError ? "ok" : report.Text);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"InitPortaudio", "ok"},
        {OutputDeviceMissingReport, JackDevice},
        {"SelectOutputDevice", Pa_GetErrorText(paInvalidSampleRate)}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(thread_->Config->OutputDeviceName, "");
    EXPECT_EQ(thread_->Config->Stream, nullptr);
}

// Off the JACK server and back: on ALSA no port of ours is left on the server, and the beat message
// delay follows the latency of the stream open now.
TEST_F(OutputDeviceChoice, LatencyFollowsTheNewStream) {
    if (std::getenv("TAKTOLINO_NO_PULSE"))
        GTEST_SKIP() << "no sound server behind ALSA's pulse device";
    ASSERT_NO_FATAL_FAILURE(StartClicking());
    const auto latencyOfTheStream = [&] {
        const PaStreamInfo* info = Pa_GetStreamInfo(thread_->Config->Stream);
        return info ? std::lround(info->outputLatency * EngineSampleRate) : -1;
    };
    const long onJack = latencyOfTheStream();
    EXPECT_EQ(long(thread_->OutputLatencyFrames().value_or(0)), onJack);
    for (const char* name : {"ALSA: pulse", JackDevice}) {
        thread_->SelectOutputDevice(name);
        const auto* report = Answer("SelectOutputDevice");
        ASSERT_NE(report, nullptr) << name;
        ASSERT_EQ(report->Code, paNoError) << name << ": " << report->Text;
        EXPECT_EQ(PortsOfClient(client_).size(), name == JackDevice ? 2u : 0u) << name;
        ExpectBeatsGoOn();
        const long latency = latencyOfTheStream();
        EXPECT_EQ(long(thread_->OutputLatencyFrames().value_or(0)), latency) << name;
        EXPECT_EQ(thread_->BeatMessageDelay(), std::min<uint32_t>(uint32_t(latency), MaxBeatMessageDelay));
        if (name != JackDevice) {
            EXPECT_NE(latency, onJack) << "the ALSA stream's latency is not the JACK stream's";
        }
    }
}
