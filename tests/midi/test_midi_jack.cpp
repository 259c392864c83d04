// The MIDI layer on real ports: the test's own virtual ports on the JACK dummy server (or the ALSA
// sequencer) stand for a synthesizer and a keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "app/MidiClickWiring.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"
#include "midi/MidiClick.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace midi;
using namespace std::chrono;

namespace {

using TBytes = std::vector<uint8_t>;

// Items handed over from a MIDI thread; the test waits for a number of them.
template <typename T> class TInbox {
public:
    void Add(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        arrived_.notify_all();
    }
    // What has arrived once `count` items are there, or after 5 s with fewer.
    std::vector<T> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, seconds(5), [&] { return items_.size() >= count; });
        return items_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<T> items_;
};

void Ignore(RtMidiError::Type, const std::string&, void*) {}

// A virtual input port: what the program sends to it arrives here.
class TReceiver {
public:
    TReceiver(RtMidi::Api api, const std::string& port) : in_(api, "TaktolinoTest") {
        in_.setErrorCallback(&Ignore);
        in_.ignoreTypes(false, false, false);
        in_.setCallback(&Received, this);
        in_.openVirtualPort(port);
    }
    TInbox<TBytes> Inbox;

private:
    static void Received(double, std::vector<unsigned char>* message, void* self) {
        static_cast<TReceiver*>(self)->Inbox.Add(TBytes(message->begin(), message->end()));
    }
    RtMidiIn in_;
};

// A virtual output port: what it sends arrives at the program's input port.
class TKeyboard {
public:
    TKeyboard(RtMidi::Api api, const std::string& port) : out_(api, "TaktolinoTest") {
        out_.setErrorCallback(&Ignore);
        out_.openVirtualPort(port);
    }
    void Send(const TBytes& message) { out_.sendMessage(&message); }

private:
    RtMidiOut out_;
};

int IndexOf(const TDeviceList& devices, const std::string& port) {
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Strings(i).find(":" + port) != std::string::npos)
            return i;
    return -1;
}

const TBytes Sentinel = {0xB0, 3, 33};

class RealPorts : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SilenceAudioLibraryMessages();
        platform::TRtMidiSystem probe;
        switch (probe.Backend()) {
        case platform::TRtMidiSystem::TBackend::None:
            GTEST_SKIP() << "no JACK server is reachable and there is no ALSA sequencer: "
                            "`make test` starts a JACK dummy server for these tests";
        case platform::TRtMidiSystem::TBackend::Alsa:
            api_ = RtMidi::LINUX_ALSA;
            break;
        case platform::TRtMidiSystem::TBackend::Jack:
            api_ = RtMidi::UNIX_JACK;
            break;
        }
        FreeMidiDevices();
    }

    void TearDown() override {
        if (MidiOutput().Devices.Count() >= 0) {
            for (int i = 0; i < MidiOutput().Devices.Count(); ++i)
                MidiOutput().Close(i);
            for (int i = 0; i < MidiInput().Devices.Count(); ++i)
                MidiInput().Close(i);
        }
        FreeMidiDevices();
    }

    // Ticks and opens the output port that leads to the receiver of that name.
    int UseOutput(const std::string& port) {
        const int index = IndexOf(MidiOutput().Devices, port);
        if (index >= 0) {
            MidiOutputSelection().SetTicked(index, true);
            MidiOutput().Open(index);
        }
        return index;
    }

    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
};

} // namespace

TEST_F(RealPorts, MetronomeBeatsReachTheSynthesizerAsAccentedThenPlainClicks) {
    TReceiver synth(api_, "synth");
    const int index = UseOutput("synth");
    ASSERT_GE(index, 0) << "the output list does not show the test's port";
    ASSERT_NE(MidiOutput().GetHandle(index), platform::NoMidiHandle) << "result " << MidiOutput().MidiResult;
    app::InstallMidiClick();

    engine::ResetMetronomeState();
    engine::Set(engine::BPM, 250);
    engine::Set(engine::BeatsPerBar, 4);
    engine::Set(engine::ClickDevice, engine::cdMidi);
    engine::Set(engine::MetronomeRunning, true);
    std::vector<TBytes> received;
    {
        engine::TNewThreadManager manager;
        engine::TTaktolinoPortaudioThread thread(manager, &engine::AudioStreamCallback, true);
        thread.Resume();
        received = synth.Inbox.WaitFor(4);
        engine::Set(engine::MetronomeRunning, false);
        thread.Suspend();
    }
    app::UninstallMidiClick();
    engine::ResetMetronomeState();

    ASSERT_GE(received.size(), 4u);
    received.resize(4);
    EXPECT_EQ(received, (std::vector<TBytes>{{153, 76, 127}, {137, 77, 90}, {153, 77, 90}, {137, 76, 64}}));
}

TEST_F(RealPorts, SilenceSendsAllSoundOffToEachTickedPortOnly) {
    TReceiver first(api_, "first"), second(api_, "second"), unticked(api_, "unticked");
    const int a = UseOutput("first");
    const int b = UseOutput("second");
    const int c = IndexOf(MidiOutput().Devices, "unticked");
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0) << "the output list does not show the test's ports";
    MidiOutput().Open(c);

    SilenceMidiOutputs(MidiOutput(), MidiOutputSelection());
    for (int port : {a, b, c})
        MidiOutput().Send(port, Sentinel[0], Sentinel[1], Sentinel[2]);

    const std::vector<TBytes> silenced = {{185, 120, 0}, Sentinel};
    EXPECT_EQ(first.Inbox.WaitFor(2), silenced);
    EXPECT_EQ(second.Inbox.WaitFor(2), silenced);
    EXPECT_EQ(unticked.Inbox.WaitFor(1), std::vector<TBytes>{Sentinel});
}

TEST_F(RealPorts, StoppingWithAudioOutputEndsBothClickNotesOnPort0) {
    TReceiver synth(api_, "synth");
    ASSERT_EQ(IndexOf(MidiOutput().Devices, "synth"), 0)
        << "another program's MIDI input is listed first on this server";
    MidiOutput().Open(0); // open, not ticked

    StopMidiClick(MidiOutput(), MidiOutputSelection(), false, 76, 77);
    MidiOutput().Send(0, Sentinel[0], Sentinel[1], Sentinel[2]);

    EXPECT_EQ(synth.Inbox.WaitFor(3), (std::vector<TBytes>{{153, 76, 0}, {153, 77, 0}, Sentinel}));
}

TEST_F(RealPorts, KeyboardMessagesReachOnMidiDataWithThePortIndex) {
    TKeyboard keyboard(api_, "keyboard");
    const int index = IndexOf(MidiInput().Devices, "keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    TInbox<std::vector<int>> data;
    MidiInput().OnMidiData = [&](int port, uint8_t status, uint8_t data1, uint8_t data2) {
        data.Add({port, status, data1, data2});
    };
    MidiInput().Open(index);
    ASSERT_NE(MidiInput().GetHandle(index), platform::NoMidiHandle) << "result " << MidiInput().MidiResult;

    keyboard.Send({153, 76, 127});

    EXPECT_EQ(data.WaitFor(1), (std::vector<std::vector<int>>{{index, 153, 76, 127}}));
    MidiInput().Close(index);
    EXPECT_EQ(MidiInput().MidiResult, platform::MidiNoError);
}

TEST_F(RealPorts, KeyboardIsForwardedToTheSynthesizerWithoutActiveSensing) {
    TKeyboard keyboard(api_, "keyboard");
    TReceiver synth(api_, "synth");
    ASSERT_GE(UseOutput("synth"), 0) << "the output list does not show the test's port";
    const int index = IndexOf(MidiInput().Devices, "keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    app::WireMidiInput();
    MidiInput().Open(index);

    keyboard.Send({254});
    keyboard.Send({153, 76, 127});
    keyboard.Send(Sentinel);

    EXPECT_EQ(synth.Inbox.WaitFor(2), (std::vector<TBytes>{{153, 76, 127}, Sentinel}));
}

TEST_F(RealPorts, SystemExclusiveLongerThanOneBufferArrivesWhole) {
    TKeyboard keyboard(api_, "keyboard");
    const int index = IndexOf(MidiInput().Devices, "keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    TInbox<std::pair<int, TBytes>> sysEx;
    MidiInput().OnSysExData = [&](int port, const std::vector<uint8_t>& stream) {
        sysEx.Add({port, stream});
    };
    MidiInput().Open(index);

    TBytes message(5000);
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7 % 128);
    message.front() = 0xF0;
    message.back() = 0xF7;
    keyboard.Send(message);

    const auto arrived = sysEx.WaitFor(1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].first, index);
    EXPECT_EQ(arrived[0].second.size(), message.size());
    EXPECT_EQ(arrived[0].second, message);
}

TEST_F(RealPorts, APortThatLeftAfterListingDoesNotShiftTheOthers) {
    auto leaving = std::make_unique<TReceiver>(api_, "leaving");
    TReceiver staying(api_, "staying");
    const int gone = IndexOf(MidiOutput().Devices, "leaving");
    const int index = IndexOf(MidiOutput().Devices, "staying");
    ASSERT_TRUE(gone >= 0 && index >= 0) << "the output list does not show the test's ports";
    leaving.reset();

    MidiOutput().Open(gone);
    EXPECT_EQ(MidiOutput().GetHandle(gone), platform::NoMidiHandle);
    EXPECT_EQ(MidiOutput().MidiResult, platform::MidiErrBadDeviceId);
    MidiOutput().Open(index);
    MidiOutput().Send(index, Sentinel[0], Sentinel[1], Sentinel[2]);

    EXPECT_EQ(staying.Inbox.WaitFor(1), std::vector<TBytes>{Sentinel});
}
