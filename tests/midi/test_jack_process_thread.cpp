// JACK's process thread runs the whole JACK graph, the program's own audio click included: while our
// MIDI input receives and our output sends timed clicks there (one client carries both), nothing on
// that thread may allocate. The call that starts reading a
// port's events each period is wrapped here to count the allocations of that thread from one period
// to the next.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <jack/midiport.h>
#include <rtmidi/RtMidi.h>

#include "../engine/AllocationCounter.h"
#include "JackMidiMonitor.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace std::chrono;

namespace {
std::atomic<long> periods{0};
std::atomic<long> allocations{0};
} // namespace

// Our input reads MIDI events in this program, and the test's monitor (allocation-free, on its own
// thread, counted alike): the test's keyboard is an RtMidi output.
extern "C" uint32_t jack_midi_get_event_count(void* portBuffer) {
    using TReal = uint32_t (*)(void*);
    static const auto real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "jack_midi_get_event_count"));
    thread_local bool counting = false;
    if (counting)
        allocations.fetch_add(enginetest::EndCountingAllocations());
    enginetest::BeginCountingAllocations();
    counting = true;
    periods.fetch_add(1);
    return real(portBuffer);
}

namespace {

void Ignore(RtMidiError::Type, const std::string&, void*) {}

void WaitFor(const std::atomic<long>& counter, long count) {
    const auto limit = steady_clock::now() + seconds(10);
    while (counter.load() < count && steady_clock::now() < limit)
        std::this_thread::sleep_for(milliseconds(2));
}

} // namespace

TEST(JackProcessThread, ReceivingMidiInputAndSendingTimedOutputAllocatesNothingThere) {
    if (!enginetest::AllocationCountingAvailable())
        GTEST_SKIP() << "ThreadSanitizer replaces operator new; counted in the other builds";
    platform::SilenceAudioLibraryMessages();
    if (platform::TRtMidiSystem().Backend() != platform::TRtMidiSystem::TBackend::Jack)
        GTEST_SKIP() << "no JACK server is reachable (or the ALSA sequencer serves MIDI): "
                        "`make test` starts a JACK dummy server for these tests";
    midi::FreeMidiDevices();

    RtMidiOut keyboard(RtMidi::UNIX_JACK, "TaktolinoTest");
    keyboard.setErrorCallback(&Ignore);
    keyboard.openVirtualPort("keyboard");
    std::atomic<long> shortMessages{0}, sysExMessages{0};
    midi::TMidiInput& input = midi::MidiInput();
    input.OnMidiData = [&](int, uint8_t, uint8_t, uint8_t) { shortMessages.fetch_add(1); };
    input.OnSysExData = [&](int, const std::vector<uint8_t>&) { sysExMessages.fetch_add(1); };
    int index = -1;
    for (int i = 0; i < input.Devices.Count(); ++i)
        if (input.Devices.Strings(i).find(":keyboard") != std::string::npos)
            index = i;
    ASSERT_GE(index, 0) << "the input list does not show the test's port";
    input.Open(index);
    ASSERT_NE(input.GetHandle(index), platform::NoMidiHandle) << "result " << input.MidiResult;
    testsupport::TJackMidiMonitor synth("TaktolinoSynth", 1024);
    ASSERT_TRUE(synth.Open());
    midi::TMidiOutput& output = midi::MidiOutput();
    int out = -1;
    for (int i = 0; i < output.Devices.Count(); ++i)
        if (output.Devices.Strings(i) == synth.PortName())
            out = i;
    ASSERT_GE(out, 0) << "the output list does not show the test's port";
    output.Open(out);
    ASSERT_NE(output.GetHandle(out), platform::NoMidiHandle) << "result " << output.MidiResult;

    // A new connection carries data only from a later period on.
    while (shortMessages.load() == 0 && periods.load() < 1000) {
        const unsigned char probe[] = {0xB0, 3, 33};
        keyboard.sendMessage(probe, sizeof probe);
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_GT(shortMessages.load(), 0) << "the port carries nothing";
    const long before = shortMessages.load() + 200;
    std::vector<unsigned char> sysEx(5000, 0x22);
    sysEx.front() = 0xF0;
    sysEx.back() = 0xF7;
    // Each message waits for the one before it: the sender's own JACK ring drops what does not fit
    // when its process thread is starved (a loaded machine), and a drop is not what this test is about.
    for (int i = 0; i < 200; ++i) {
        const long notes = shortMessages.load();
        const unsigned char note[] = {0x90, static_cast<unsigned char>(i % 128), 100};
        keyboard.sendMessage(note, sizeof note);
        // Due now, a period ago and later: placed at their frames, late, or held for a later period.
        output.SendAt(out, 0x99, 76, 100,
                      steady_clock::now() - milliseconds(i % 3 == 1 ? 30 : 0) +
                          milliseconds(i % 3 == 2 ? 40 : 0));
        output.Send(out, 0x89, 77, 64);
        WaitFor(shortMessages, notes + 1);
        if (i % 50 == 0) {
            const long sysExes = sysExMessages.load();
            keyboard.sendMessage(&sysEx);
            WaitFor(sysExMessages, sysExes + 1);
        }
    }
    WaitFor(periods, periods.load() + 3); // the last period's count is taken at the next one
    input.Close(index);
    output.Close(out);
    midi::FreeMidiDevices();

    EXPECT_GE(shortMessages.load(), before);
    EXPECT_GE(synth.NoteOns(), 200u) << "the clicks did not all arrive";
    EXPECT_EQ(sysExMessages.load(), 4);
    EXPECT_EQ(allocations.load(), 0) << "over " << periods.load() << " periods";
}
