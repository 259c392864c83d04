// The MIDI click on JACK, end to end: the metronome thread's beats reach a JACK MIDI monitor at their
// frames, and the program keeps one JACK client for all its MIDI ports, only while one is open.
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "JackMidiMonitor.h"
#include "app/MidiClickWiring.h"
#include "engine/BeatSchedule.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/JackMidiClient.h"
#include "platform/midi/RtMidiSystem.h"

using namespace std::chrono;

namespace {

constexpr const char* MonitorName = "TaktolinoMonitor";

int IndexOf(const midi::TDeviceList& devices, const std::string& name) {
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Strings(i) == name)
            return i;
    return -1;
}

class JackMidi : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SilenceAudioLibraryMessages();
        if (platform::TRtMidiSystem().Backend() != platform::TRtMidiSystem::TBackend::Jack)
            GTEST_SKIP() << "no JACK server is reachable (or the ALSA sequencer serves MIDI): "
                            "`make test` starts a JACK dummy server for these tests";
        ASSERT_TRUE(monitor_.Open()) << "the monitor's client did not start";
        midi::FreeMidiDevices();
    }
    void TearDown() override {
        for (int i = 0; i < midi::MidiInput().Devices.Count(); ++i)
            midi::MidiInput().Close(i);
        for (int i = 0; i < midi::MidiOutput().Devices.Count(); ++i)
            midi::MidiOutput().Close(i);
        midi::FreeMidiDevices();
    }

    // Ticks and opens the output that leads to the monitor.
    void UseMonitor() {
        const int index = IndexOf(midi::MidiOutput().Devices, monitor_.PortName());
        ASSERT_GE(index, 0) << "the output list does not show " << monitor_.PortName();
        midi::MidiOutputSelection().SetTicked(index, true);
        midi::MidiOutput().Open(index);
        ASSERT_NE(midi::MidiOutput().GetHandle(index), platform::NoMidiHandle)
            << "result " << midi::MidiOutput().MidiResult;
    }

    testsupport::TJackMidiMonitor monitor_{MonitorName, 256};
};

class JackMidiClick : public JackMidi, public ::testing::WithParamInterface<int> {};

} // namespace

// Each gap between two note ons is the gap between their due times on the server's frames. The timer
// path keeps its beats n intervals from the first (nanoseconds, 60e9/BPM rounded), and the grid rounds
// each to a frame once from its anchor: a gap is interval × 44100 rounded down or up. At 120 and 250
// BPM that is a whole number of frames, so every gap is exactly 22050 or 10584; at 173 BPM it is
// 15294.80, so 15294 or 15295, and twelve gaps add up to twelve intervals' frames rounded down or up
// (no rounding adds up). The grid follows a drifting server only once it is 10 ms off on average,
// which the dummy server does not reach in these few seconds. A JACK xrun (the server starved by the
// other tests) moves its frame clock: the gap across it is not judged, and the span is taken from the
// first onset after it.
TEST_P(JackMidiClick, EveryGapIsTheBeatsFramesOnTheServer) {
    const int bpm = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseMonitor());
    // As in the program, the port has been open a while before the user starts the click.
    std::this_thread::sleep_for(seconds(1));
    app::InstallMidiClick();
    engine::ResetMetronomeState();
    engine::Set(engine::BPM, bpm);
    engine::Set(engine::BeatsPerBar, 4);
    engine::Set(engine::ClickDevice, engine::cdMidi);
    constexpr std::size_t Clicks = 13;
    {
        engine::TNewThreadManager manager;
        engine::TTaktolinoPortaudioThread thread(manager, &engine::AudioStreamCallback, true);
        engine::Set(engine::MetronomeRunning, true);
        thread.Resume();
        const auto limit = steady_clock::now() + seconds(30);
        while (monitor_.NoteOns() < Clicks && steady_clock::now() < limit)
            std::this_thread::sleep_for(milliseconds(10));
        engine::Set(engine::MetronomeRunning, false);
        thread.Suspend();
    }
    app::UninstallMidiClick();
    engine::ResetMetronomeState();

    const std::vector<uint32_t> frames = monitor_.NoteOnFrames();
    ASSERT_GE(frames.size(), Clicks);
    const double exact =
        double(engine::TBeatSchedule::Interval(static_cast<uint16_t>(bpm)).count()) * 44100 / 1e9;
    const auto shorter = static_cast<int64_t>(std::floor(exact));
    const auto longer = static_cast<int64_t>(std::ceil(exact));
    std::string gaps;
    bool allAllowed = true;
    std::size_t from = 0, acrossXruns = 0;
    for (std::size_t i = 1; i < Clicks; ++i) {
        const auto gap = static_cast<int64_t>(static_cast<int32_t>(frames[i] - frames[i - 1]));
        gaps += std::to_string(gap) + " ";
        if (monitor_.XrunBetween(frames[i - 1], frames[i])) {
            gaps += "(xrun) ";
            ++acrossXruns;
            from = i;
            continue;
        }
        allAllowed = allAllowed && (gap == shorter || gap == longer);
    }
    EXPECT_TRUE(allAllowed) << "gaps " << gaps << "(allowed " << shorter << " or " << longer << ")";
    EXPECT_LE(acrossXruns, 2u) << "too many JACK xruns to judge the gaps: " << gaps;
    const auto span = static_cast<int64_t>(static_cast<int32_t>(frames[Clicks - 1] - frames[from]));
    const double spanExact = exact * double(Clicks - 1 - from);
    EXPECT_TRUE(span == std::llround(std::floor(spanExact)) || span == std::llround(std::ceil(spanExact)))
        << "span " << span << " of " << spanExact << ", gaps " << gaps;
}

INSTANTIATE_TEST_SUITE_P(Tempos, JackMidiClick, ::testing::Values(120, 173, 250),
                         [](const auto& info) { return std::to_string(info.param) + "bpm"; });

namespace {

// The JACK clients of this program as a user sees them: the clients named in `jack_lsp`'s port list,
// and, since a client without ports does not show there, the names JACK knows a client by.
std::set<std::string> OurClients(jack_client_t* asking) {
    std::set<std::string> clients;
    if (FILE* lsp = popen("jack_lsp 2>/dev/null", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, lsp)) {
            const std::string port(line);
            const std::string client = port.substr(0, port.find(':'));
            if (client.rfind("Taktolino", 0) == 0 && client != MonitorName && client != "TaktolinoTest")
                clients.insert(client);
        }
        pclose(lsp);
    }
    for (const char* name :
         {"Taktolino", "Taktolino-01", "Taktolino-02", "Taktolino list", "taktolino-probe"})
        if (char* uuid = jack_get_uuid_for_client_name(asking, name)) {
            clients.insert(name);
            jack_free(uuid);
        }
    return clients;
}

void Ignore(RtMidiError::Type, const std::string&, void*) {}

} // namespace

TEST_F(JackMidi, OneClientOfOursCarriesEveryOpenPortAndNoneRunsWhileNoneIsOpen) {
    RtMidiOut keyboard(RtMidi::UNIX_JACK, "TaktolinoTest");
    keyboard.setErrorCallback(&Ignore);
    keyboard.openVirtualPort("keyboard");
    midi::TMidiOutput& output = midi::MidiOutput();
    midi::TMidiInput& input = midi::MidiInput();
    input.OnMidiData = [](int, uint8_t, uint8_t, uint8_t) {};
    input.OnSysExData = [](int, const std::vector<uint8_t>&) {};
    const std::set<std::string> none, one = {"Taktolino"};
    EXPECT_EQ(OurClients(monitor_.Client()), none) << "after listing the ports";

    const int out = IndexOf(output.Devices, monitor_.PortName());
    const int in = IndexOf(input.Devices, "TaktolinoTest:keyboard");
    ASSERT_TRUE(out >= 0 && in >= 0) << "the lists do not show the test's ports";
    output.Open(out);
    EXPECT_EQ(OurClients(monitor_.Client()), one) << "with an output open";
    input.Open(in);
    ASSERT_NE(input.GetHandle(in), platform::NoMidiHandle) << "result " << input.MidiResult;
    EXPECT_EQ(OurClients(monitor_.Client()), one) << "with an output and an input open";
    // Listing again while they are open uses that client, and does not show its own ports.
    midi::TMidiOutput again;
    EXPECT_EQ(IndexOf(again.Devices, "Taktolino:Taktolino in"), -1);
    EXPECT_GE(IndexOf(again.Devices, monitor_.PortName()), 0);
    EXPECT_EQ(OurClients(monitor_.Client()), one) << "after listing with ports open";

    output.Close(out);
    EXPECT_EQ(OurClients(monitor_.Client()), one) << "with the input still open";
    input.Close(in);
    EXPECT_EQ(OurClients(monitor_.Client()), none) << "after the last port closed";
    output.Open(out);
    EXPECT_EQ(OurClients(monitor_.Client()), one) << "reopened";
    output.Close(out);
    EXPECT_EQ(OurClients(monitor_.Client()), none) << "closed again";
}

// Unregistering a port while the client runs races with libjack's own walk over the client's ports on
// each change of connections anywhere on the server (a crash inside libjack, seen under the sanitizer).
// So a port closed beside one that stays open is only disconnected, and its slot's next open takes it
// again; closing the last port closes the client with all of them.
TEST_F(JackMidi, APortClosedBesideAnOpenOneIsDisconnectedAndReusedNotUnregistered) {
    platform::TJackMidiClient client;
    platform::TJackMidiOut* first = nullptr;
    platform::TJackMidiOut* second = nullptr;
    ASSERT_EQ(client.OpenOutput(monitor_.PortName(), first), platform::MidiNoError);
    ASSERT_EQ(client.OpenOutput(monitor_.PortName(), second), platform::MidiNoError);
    const std::string firstName = jack_port_name(first->Port()), secondName = jack_port_name(second->Port());
    jack_client_t* asking = monitor_.Client();
    const auto connections = [&](const std::string& name) {
        const jack_port_t* port = jack_port_by_name(asking, name.c_str());
        return port ? jack_port_connected(port) : -1;
    };
    EXPECT_EQ(connections(monitor_.PortName()), 2);

    client.CloseOutput(second);
    EXPECT_EQ(connections(secondName), 0) << "closed: still registered, connected to nothing";
    EXPECT_EQ(connections(monitor_.PortName()), 1);
    ASSERT_EQ(client.OpenOutput(monitor_.PortName(), second), platform::MidiNoError);
    EXPECT_EQ(jack_port_name(second->Port()), secondName) << "the slot's port is taken again";
    EXPECT_EQ(connections(secondName), 1);

    client.CloseOutput(second);
    client.CloseOutput(first);
    EXPECT_EQ(connections(firstName), -1) << "the client closed with its last port";
    EXPECT_EQ(connections(secondName), -1);
}

// What is sent without a time (a note test, All Sound Off) goes out in the next period, and what was
// sent just before a port closes still arrives.
TEST_F(JackMidi, UntimedMessagesArriveAndAreNotLostWhenThePortClosesRightAfter) {
    ASSERT_NO_FATAL_FAILURE(UseMonitor());
    const int index = IndexOf(midi::MidiOutput().Devices, monitor_.PortName());
    // A new connection carries data only from a later period on.
    const auto limit = steady_clock::now() + seconds(5);
    while (monitor_.NoteOns() == 0 && steady_clock::now() < limit) {
        midi::MidiOutput().Send(index, 0x99, 76, 1);
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GT(monitor_.NoteOns(), 0u) << "the port carries nothing";
    std::this_thread::sleep_for(milliseconds(50));
    monitor_.Clear();
    for (int i = 0; i < 5; ++i)
        midi::MidiOutput().Send(index, 0x99, 76, 100);
    midi::MidiOutput().Send(index, 0xB9, 120, 0);
    midi::MidiOutput().Close(index);
    EXPECT_EQ(midi::MidiOutput().MidiResult, platform::MidiNoError);
    // Closing waited until they were written; the monitor reads them in the same period.
    const auto until = steady_clock::now() + seconds(2);
    while ((monitor_.NoteOns() < 5 || monitor_.Others() < 1) && steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(monitor_.NoteOns(), 5u);
    EXPECT_EQ(monitor_.Others(), 1u);
}
