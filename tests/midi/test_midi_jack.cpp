// The MIDI layer on real ports: the test's own virtual ports on the JACK dummy server (or the ALSA
// sequencer) stand for a synthesizer and a keyboard.
#include <gtest/gtest.h>

#include <atomic>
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

#if defined(__SANITIZE_THREAD__)
// GCC defines __SANITIZE_THREAD__, while Clang answers through __has_feature. That check needs its
// own nested #if, because a preprocessor without __has_feature cannot parse the call even behind a
// defined() test on the same line.
#define UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNDER_THREAD_SANITIZER 1
#endif
#endif
#ifndef UNDER_THREAD_SANITIZER
#define UNDER_THREAD_SANITIZER 0
#endif

namespace {

using TBytes = std::vector<uint8_t>;

// Items handed over from a MIDI thread; the test waits for a number of them.
template <typename T> class TInbox {
public:
    // Runs on a MIDI thread while the test waits on another. The lock is released before the
    // notification, so the woken waiter does not run straight into a held mutex.
    void Add(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        arrived_.notify_all();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }
    // What has arrived once `count` items are there, or after the timeout with fewer.
    std::vector<T> WaitFor(std::size_t count, milliseconds timeout = seconds(5)) {
        std::unique_lock lock(mutex_);
        // The count is the total since the last Clear(), not the number of new arrivals, and items
        // that came before the call satisfy it at once. With a zero timeout this is a plain look
        // at the present content.
        arrived_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
        // A copy: the items stay in the inbox, and a later call sees them again.
        return items_;
    }
    // Whether the last item to arrive, within 5 s, is one that `isLast` accepts.
    template <typename IsLast> bool WaitForLast(IsLast isLast) {
        std::unique_lock lock(mutex_);
        // The predicate looks at the newest item alone, so the caller must send nothing after the
        // message it waits for.
        return arrived_.wait_for(lock, seconds(5), [&] { return !items_.empty() && isLast(items_.back()); });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<T> items_;
};

// With an error callback set, RtMidi hands errors to it instead of printing or throwing them. The
// tests notice a failed port by the messages that do not arrive.
void Ignore(RtMidiError::Type, const std::string&, void*) {}

// A virtual input port: what the program sends to it arrives here.
class TReceiver {
public:
    // The error callback is set before the port opens so that it covers the opening too, and the
    // message callback so that no message lands in RtMidi's own queue instead of the inbox.
    TReceiver(RtMidi::Api api, const std::string& port) : in_(api, "TaktolinoTest") {
        in_.setErrorCallback(&Ignore);
        // By default RtMidi filters out system-exclusive, timing and active-sensing messages. They
        // must pass here, or the test that active sensing is not forwarded would succeed whatever
        // the program sent.
        in_.ignoreTypes(false, false, false);
        in_.setCallback(&Received, this);
        in_.openVirtualPort(port);
    }
    TInbox<TBytes> Inbox;

private:
    // RtMidi takes a plain function pointer, so the object travels as the user data. The bytes are
    // copied because the vector belongs to RtMidi.
    static void Received(double, std::vector<unsigned char>* message, void* self) {
        static_cast<TReceiver*>(self)->Inbox.Add(TBytes(message->begin(), message->end()));
    }
    // Declared after Inbox and therefore destroyed before it: the callback has ended by the time
    // the inbox goes.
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

// Matches the colon that separates client and port name plus the start of the port name, and
// returns the first hit, or -1. The ports of one test therefore need names of which none begins
// with another.
int IndexOf(const TDeviceList& devices, const std::string& port) {
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Strings(i).find(":" + port) != std::string::npos)
            return i;
    return -1;
}

// Control changes rather than notes, and equal up to the last byte, 33 against 34, so that the
// final probe can be told from any number of earlier ones.
const TBytes Sentinel = {0xB0, 3, 33};
const TBytes LastProbe = {0xB0, 3, 34};

// A new JACK connection carries data only from a later period on: probes until one gets through, then
// one last probe; once that has arrived everything sent before it has, and the inbox starts empty.
template <typename T, typename Send, typename IsLast>
void Handshake(TInbox<T>& inbox, Send send, IsLast isLast) {
    // At most 250 tries of 20 ms, about 5 s. The zero timeout in the condition only looks, and the
    // wait in the body paces the probes.
    for (int tries = 0; tries < 250 && inbox.WaitFor(1, milliseconds(0)).empty(); ++tries) {
        send(Sentinel);
        inbox.WaitFor(1, milliseconds(20));
    }
    // A fatal assertion leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_FALSE(inbox.WaitFor(1, milliseconds(0)).empty()) << "the port carries nothing";
    // Several sentinels may still be on their way when the first one arrives. Messages keep their
    // order, so once this one is in, clearing the inbox cannot let a late probe slip into the
    // test's own data.
    send(LastProbe);
    ASSERT_TRUE(inbox.WaitForLast(isLast)) << "the last probe did not arrive";
    inbox.Clear();
}

// Real ports.
class RealPorts : public ::testing::Test {
protected:
    void SetUp() override {
#if UNDER_THREAD_SANITIZER
        // Skipping in SetUp() keeps the test body from running, but GoogleTest still calls
        // TearDown().
        GTEST_SKIP() << "libjack hands MIDI data between the process threads of the clients in this "
                        "process (the test's ports and the program's) and through its ring buffers "
                        "with barriers and semaphores ThreadSanitizer cannot see, so every message is "
                        "reported; closing ports while they are used is checked under "
                        "ThreadSanitizer on the fake services (PortClosing)";
#endif
        platform::SilenceAudioLibraryMessages();
        platform::TRtMidiSystem probe;
        // The test's ports have to use the same API as the program, otherwise the program's device
        // lists would not show them.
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
        // Starts the test without devices kept from an earlier one. Tests create their virtual
        // ports before they first ask for MidiInput() or MidiOutput(), so that the lists contain
        // them.
        FreeMidiDevices();
    }

    // Inputs first, as the program closes them: an open input forwards to the outputs.
    void TearDown() override {
        // Goes over the whole list, whether or not the test opened a port, so a test that stopped
        // at a failed assertion is cleaned up too. The test's local ports are already destroyed
        // here.
        for (int i = 0; i < MidiInput().Devices.Count(); ++i)
            MidiInput().Close(i);
        for (int i = 0; i < MidiOutput().Devices.Count(); ++i)
            MidiOutput().Close(i);
        FreeMidiDevices();
    }

    // Opens the output port to the receiver and waits until messages get through.
    void Connect(int index, TReceiver& receiver) {
        MidiOutput().Open(index);
        ASSERT_NE(MidiOutput().GetHandle(index), platform::NoMidiHandle)
            << "result " << MidiOutput().MidiResult;
        // The probes go to the port by its index and do not pass through the selection, so this
        // works for an unticked port as well.
        Handshake(
            receiver.Inbox, [&](const TBytes& m) { MidiOutput().Send(index, m[0], m[1], m[2]); },
            [](const TBytes& m) { return m == LastProbe; });
    }

    // Ticks and connects the output port that leads to the receiver.
    void UseOutput(const std::string& port, TReceiver& receiver) {
        const int index = IndexOf(MidiOutput().Devices, port);
        ASSERT_GE(index, 0) << "the output list does not show the test's port " << port;
        MidiOutputSelection().SetTicked(index, true);
        Connect(index, receiver);
    }

    // Collects what arrives at the input ports in data_ and sysEx_; before a port is opened.
    void RecordInput() {
        // The callbacks write to members, so messages that arrive after the test body has
        // returned, but before TearDown() closes the input, still find their inboxes.
        MidiInput().OnMidiData = [this](int port, uint8_t status, uint8_t data1, uint8_t data2) {
            data_.Add({port, status, data1, data2});
        };
        MidiInput().OnSysExData = [this](int port, const std::vector<uint8_t>& stream) {
            sysEx_.Add({port, stream});
        };
    }

    // Opens the input port that the keyboard feeds; its list index.
    int OpenInput(const std::string& port) {
        // Returns -1 without opening anything when the port is not listed. ASSERT macros need a
        // void function, so the caller checks the index.
        const int index = IndexOf(MidiInput().Devices, port);
        if (index >= 0)
            MidiInput().Open(index);
        return index;
    }

    // Waits until the keyboard's messages reach OnMidiData.
    void ConnectRecorded(TKeyboard& keyboard) {
        Handshake(
            data_, [&](const TBytes& m) { keyboard.Send(m); },
            [](const std::vector<int>& d) {
                // The first element is the port index, which this helper does not know, so it is
                // compared with itself and the three message bytes decide: {index, 176, 3, 34}
                // ends the handshake.
                return d == std::vector<int>{d[0], LastProbe[0], LastProbe[1], LastProbe[2]};
            });
    }

    // Filled on the MIDI thread; members, so that they outlive the open ports.
    TInbox<std::vector<int>> data_;
    TInbox<std::pair<int, TBytes>> sysEx_;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
};

// Waits (5 s at most) until the other thread has moved the counter on by two: a whole step of its
// loop ran while the port was open.
void WaitForProgress(const std::atomic<long>& counter) {
    // One step is not enough, since it may have begun before the call. From 5 the wait goes on to
    // 7, and the step that leads from 6 to 7 lies wholly after the start. On a timeout it returns
    // silently, and the caller's later checks have to notice.
    const long from = counter.load();
    const auto limit = steady_clock::now() + seconds(5);
    while (counter.load() < from + 2 && steady_clock::now() < limit)
        std::this_thread::sleep_for(milliseconds(1));
}

constexpr int ReopenRounds = 20;

} // namespace

TEST_F(RealPorts, MetronomeBeatsReachTheSynthesizerAsAccentedThenPlainClicks) {
    TReceiver synth(api_, "synth");
    ASSERT_NO_FATAL_FAILURE(UseOutput("synth", synth));
    app::InstallMidiClick();

    engine::ResetMetronomeState();
    // 250 beats a minute is one beat every 240 ms, so the two beats awaited below fit easily into
    // the 5 s limit.
    engine::Set(engine::BPM, 250);
    engine::Set(engine::BeatsPerBar, 4);
    engine::Set(engine::ClickDevice, engine::cdMidi);
    engine::Set(engine::MetronomeRunning, true);
    std::vector<TBytes> received;
    {
        engine::TNewThreadManager manager;
        // Declared before the thread that refers to it, and so destroyed after it. The block ends
        // both before the click is uninstalled.
        engine::TTaktolinoPortaudioThread thread(manager, &engine::AudioStreamCallback, true);
        thread.Resume();
        // Two messages a beat: the accented first beat of the bar and the plain second one.
        received = synth.Inbox.WaitFor(4);
        engine::Set(engine::MetronomeRunning, false);
        thread.Suspend();
    }
    app::UninstallMidiClick();
    engine::ResetMetronomeState();

    ASSERT_GE(received.size(), 4u);
    // Another beat may have arrived before the wait returned, so the comparison is limited to the
    // first four messages.
    received.resize(4);
    EXPECT_EQ(received, (std::vector<TBytes>{{153, 76, 127}, {137, 77, 90}, {153, 77, 90}, {137, 76, 64}}));
}

TEST_F(RealPorts, SilenceSendsAllSoundOffToEachTickedPortOnly) {
    TReceiver first(api_, "first"), second(api_, "second"), unticked(api_, "unticked");
    ASSERT_NO_FATAL_FAILURE(UseOutput("first", first));
    ASSERT_NO_FATAL_FAILURE(UseOutput("second", second));
    const int other = IndexOf(MidiOutput().Devices, "unticked");
    ASSERT_GE(other, 0) << "the output list does not show the test's port";
    // Open and proven to carry data, but not ticked: the missing tick is then the one reason for
    // it to receive no All Sound Off.
    ASSERT_NO_FATAL_FAILURE(Connect(other, unticked));

    SilenceMidiOutputs(MidiOutput(), MidiOutputSelection());
    // The sentinel marks the end on each receiver. On the unticked port it must be the first
    // message, which shows that nothing came before it without waiting for a timeout.
    for (int port = 0; port < MidiOutput().Devices.Count(); ++port)
        MidiOutput().Send(port, Sentinel[0], Sentinel[1], Sentinel[2]);

    const std::vector<TBytes> silenced = {{185, 120, 0}, Sentinel};
    EXPECT_EQ(first.Inbox.WaitFor(2), silenced);
    EXPECT_EQ(second.Inbox.WaitFor(2), silenced);
    EXPECT_EQ(unticked.Inbox.WaitFor(1), std::vector<TBytes>{Sentinel});
}

TEST_F(RealPorts, StoppingWithAudioOutputEndsBothClickNotesOnPort0) {
    TReceiver synth(api_, "synth");
    // StopMidiClick addresses port 0 whatever is ticked, so the receiver has to be the first entry
    // of the list.
    ASSERT_EQ(IndexOf(MidiOutput().Devices, "synth"), 0)
        << "another program's MIDI input is listed first on this server";
    ASSERT_NO_FATAL_FAILURE(Connect(0, synth)); // open, not ticked

    StopMidiClick(MidiOutput(), MidiOutputSelection(), false, 76, 77);
    MidiOutput().Send(0, Sentinel[0], Sentinel[1], Sentinel[2]);

    EXPECT_EQ(synth.Inbox.WaitFor(3), (std::vector<TBytes>{{153, 76, 0}, {153, 77, 0}, Sentinel}));
}

TEST_F(RealPorts, KeyboardMessagesReachOnMidiDataWithThePortIndex) {
    TKeyboard keyboard(api_, "keyboard");
    RecordInput();
    const int index = OpenInput("keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    ASSERT_NE(MidiInput().GetHandle(index), platform::NoMidiHandle) << "result " << MidiInput().MidiResult;
    // Empties data_ of the probes, so the note below is its first entry.
    ASSERT_NO_FATAL_FAILURE(ConnectRecorded(keyboard));

    keyboard.Send({153, 76, 127});

    EXPECT_EQ(data_.WaitFor(1), (std::vector<std::vector<int>>{{index, 153, 76, 127}}));
    MidiInput().Close(index);
    EXPECT_EQ(MidiInput().MidiResult, platform::MidiNoError);
}

TEST_F(RealPorts, KeyboardIsForwardedToTheSynthesizerWithoutActiveSensing) {
    TKeyboard keyboard(api_, "keyboard");
    TReceiver synth(api_, "synth");
    ASSERT_NO_FATAL_FAILURE(UseOutput("synth", synth));
    // Installs the program's own forwarding before the input opens. The handshake that follows
    // runs from the keyboard through the input and the ticked output to the synthesizer, and so
    // proves both connections at once.
    app::WireMidiInput();
    const int index = OpenInput("keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    ASSERT_NO_FATAL_FAILURE(Handshake(
        synth.Inbox, [&](const TBytes& m) { keyboard.Send(m); },
        [](const TBytes& m) { return m == LastProbe; }));

    // If active sensing were forwarded it would arrive ahead of the note and break the comparison,
    // since order is kept.
    keyboard.Send({254});
    keyboard.Send({153, 76, 127});
    keyboard.Send({0xC9, 5}); // a program change has one data byte, and goes out with one
    keyboard.Send(Sentinel);

    EXPECT_EQ(synth.Inbox.WaitFor(3), (std::vector<TBytes>{{153, 76, 127}, {0xC9, 5}, Sentinel}));
}

TEST_F(RealPorts, APortThatLeftAfterListingDoesNotShiftTheOthers) {
    // Held by pointer so that the port can vanish in the middle of the test.
    auto leaving = std::make_unique<TReceiver>(api_, "leaving");
    TReceiver staying(api_, "staying");
    // Both indices are taken while both ports exist; the list must keep them valid after one port
    // has gone.
    const int gone = IndexOf(MidiOutput().Devices, "leaving");
    const int index = IndexOf(MidiOutput().Devices, "staying");
    ASSERT_TRUE(gone >= 0 && index >= 0) << "the output list does not show the test's ports";
    leaving.reset();

    // The entry is still listed, but opening it has to fail with a bad device id and not reach the
    // neighbour that may have moved into its place.
    MidiOutput().Open(gone);
    EXPECT_EQ(MidiOutput().GetHandle(gone), platform::NoMidiHandle);
    EXPECT_EQ(MidiOutput().MidiResult, platform::MidiErrBadDeviceId);
    ASSERT_NO_FATAL_FAILURE(Connect(index, staying));
}

TEST_F(RealPorts, AnOutputClosedAndReopenedWhileClicksAreSentKeepsWorking) {
    TReceiver synth(api_, "synth");
    const int index = IndexOf(MidiOutput().Devices, "synth");
    ASSERT_GE(index, 0) << "the output list does not show the test's port";
    MidiOutputSelection().SetTicked(index, true);
    MidiOutput().Open(index);

    std::atomic<bool> done{false};
    std::atomic<long> beats{0};
    std::thread metronome([&] {
        // Sends without a pause, so that closing and opening meet a send in progress as often as
        // possible. The counter moves after the send, so it counts finished beats.
        for (long beat = 0; !done.load(); ++beat) {
            SendMidiClick(MidiOutput(), MidiOutputSelection(), beat % 4 == 0, {}, steady_clock::now());
            beats.store(beat + 1);
        }
    });
    for (int round = 0; round < ReopenRounds; ++round) {
        // Lets a whole click pass while the port is open; without it a round could close the port
        // before the other thread had used it.
        WaitForProgress(beats);
        MidiOutput().Close(index);
        // Not a fatal assertion: returning here would destroy a std::thread that is still
        // joinable, which terminates the program.
        EXPECT_EQ(MidiOutput().MidiResult, platform::MidiNoError) << "round " << round;
        MidiOutput().Open(index);
        EXPECT_NE(MidiOutput().GetHandle(index), platform::NoMidiHandle) << "round " << round;
    }
    done.store(true);
    metronome.join();

    MidiOutputSelection().SetTicked(index, false);
    MidiOutput().Close(index);
    ASSERT_NO_FATAL_FAILURE(Connect(index, synth)) << "the port carries nothing after the rounds";
}

TEST_F(RealPorts, AnInputClosedAndReopenedWhileTheKeyboardPlaysDeliversNothingAfterItsClose) {
    TKeyboard keyboard(api_, "keyboard");
    // Starts as true, so a message delivered before the first Open() would count as late.
    std::atomic<bool> closed{true};
    std::atomic<long> received{0}, late{0};
    MidiInput().OnMidiData = [&](int, uint8_t, uint8_t, uint8_t) {
        received.fetch_add(1);
        // Adds 1 when the message comes while the port counts as closed, and 0 otherwise.
        late.fetch_add(closed.load());
    };
    MidiInput().OnSysExData = [](int, const std::vector<uint8_t>&) {};
    const int index = IndexOf(MidiInput().Devices, "keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";

    std::atomic<bool> done{false};
    std::thread player([&] {
        // The note runs from 0 to 127 and starts again, which keeps it a valid data byte. The
        // short sleep limits the flow to at most about 5000 messages a second.
        for (uint8_t note = 0; !done.load(); note = (note + 1) % 128) {
            keyboard.Send({0x90, note, 100});
            std::this_thread::sleep_for(microseconds(200));
        }
    });
    for (int round = 0; round < ReopenRounds; ++round) {
        // Cleared before Open(), because messages may arrive before that call returns, and set
        // again only after Close() has returned: delivery during the close is allowed, after it is
        // not.
        closed.store(false);
        MidiInput().Open(index);
        ASSERT_NE(MidiInput().GetHandle(index), platform::NoMidiHandle)
            << "result " << MidiInput().MidiResult;
        WaitForProgress(received);
        MidiInput().Close(index);
        closed.store(true);
        EXPECT_EQ(MidiInput().MidiResult, platform::MidiNoError) << "round " << round;
    }
    done.store(true);
    player.join();

    // Each round waits for two messages, so 20 rounds give at least 40. This also catches a wait
    // that timed out.
    EXPECT_GE(received.load(), 2 * ReopenRounds);
    EXPECT_EQ(late.load(), 0);
}

namespace {

// A system-exclusive message of 5000 bytes as the keyboard sends it: whole, or in pieces with a
// clock tick between them.
struct SysExCase {
    const char* Name;
    std::vector<std::size_t> Pieces; // sizes; they add up to the whole
};

void PrintTo(const SysExCase& c, std::ostream* os) {
    *os << c.Name;
}

class SystemExclusive : public RealPorts, public ::testing::WithParamInterface<SysExCase> {};

} // namespace

TEST_P(SystemExclusive, ArrivesWholeAndOnce) {
    TKeyboard keyboard(api_, "keyboard");
    RecordInput();
    const int index = OpenInput("keyboard");
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    ASSERT_NO_FATAL_FAILURE(ConnectRecorded(keyboard));

    TBytes message(5000);
    // Multiplying by 7 modulo 128 keeps the bytes below 128, as data inside a system-exclusive
    // message must be, and gives 128 different values before the pattern repeats, so swapped or
    // shifted bytes show up.
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7 % 128);
    message.front() = 0xF0;
    message.back() = 0xF7;
    std::size_t sent = 0;
    for (std::size_t piece : GetParam().Pieces) {
        // A clock tick is a real-time message, which MIDI allows inside a system-exclusive one. It
        // goes between pieces, not before the first, so three pieces have two ticks.
        if (sent > 0)
            keyboard.Send({0xF8});
        keyboard.Send(TBytes(message.begin() + static_cast<std::ptrdiff_t>(sent),
                             message.begin() + static_cast<std::ptrdiff_t>(sent + piece)));
        sent += piece;
    }
    ASSERT_EQ(sent, message.size());
    keyboard.Send(Sentinel);

    // One tick fewer than there are pieces, plus the sentinel, makes as many entries as pieces: 2
    // + 1 for three, 0 + 1 for the whole message.
    const auto clocks = data_.WaitFor(GetParam().Pieces.size());
    ASSERT_EQ(clocks.size(), GetParam().Pieces.size()) << "the clock ticks and the sentinel";
    EXPECT_EQ(clocks.back(), (std::vector<int>{index, Sentinel[0], Sentinel[1], Sentinel[2]}));
    // No wait is needed: the sentinel was sent last and has arrived, so the long message must be
    // there already. A size of exactly 1 rules out fragments and repeats.
    const auto arrived = sysEx_.WaitFor(1, seconds(0));
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].first, index);
    EXPECT_EQ(arrived[0].second.size(), message.size());
    EXPECT_EQ(arrived[0].second, message);
}

// The sizes of a case add up to 5000, as the test asserts. In the last case the second piece is
// the end byte 0xF7 by itself, after a clock tick.
INSTANTIATE_TEST_SUITE_P(Messages, SystemExclusive,
                         ::testing::Values(SysExCase{"Whole", {5000}},
                                           SysExCase{"InThreePieces", {2048, 2000, 952}},
                                           SysExCase{"EndByteAlone", {4999, 1}}),
                         [](const auto& info) { return std::string(info.param.Name); });
