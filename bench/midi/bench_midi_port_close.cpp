// Measures how long the GUI thread spends in TMidiOutput::Close on a real port (the JACK dummy server
// or the ALSA sequencer), idle and while another thread sends clicks as fast as it can: the wait until
// no send holds the port any more, and the close of the port itself.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "MidiBenchSupport.h"
#include "midi/MidiClick.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace std::chrono;
using Clock = steady_clock;

namespace {

constexpr int Rounds = 30;

// The RtMidi services with a clock where the port is closed.
class TTimedMidiSystem : public platform::TRtMidiSystem {
public:
    // The clock is read before the base call, so ClosedAt marks the point where the waiting ends
    // and the closing of the port begins. Measure subtracts it from its own two times to split one
    // Close into those two parts.
    platform::TMidiResult OutClose(platform::TMidiHandle handle) override {
        ClosedAt = Clock::now();
        return TRtMidiSystem::OutClose(handle);
    }
    Clock::time_point ClosedAt;
};

// With an error callback set, RtMidi hands its errors to it instead of printing or throwing them,
// so this empty one keeps them out of the report.
void Ignore(RtMidiError::Type, const std::string&, void*) {}

using midibench::Ms;
using midibench::Percentile;

// The list must not be empty, because the result of max_element is dereferenced; Measure passes
// one value for each round.
void Print(const char* what, const std::vector<double>& ms) {
    std::printf("    %s: p50 %.3f ms, p90 %.3f ms, max %.3f ms\n", what, Percentile(ms, 50),
                Percentile(ms, 90), *std::max_element(ms.begin(), ms.end()));
}

void Measure(bool busy, int index, TTimedMidiSystem& system) {
    midi::TMidiOutput& output = midi::MidiOutput();
    std::atomic<bool> done{false};
    std::atomic<long> beats{0};
    std::thread metronome;
    if (busy)
        metronome = std::thread([&] {
            // The flag is tested before each send, so a send already begun is finished before the
            // thread ends. Beats 0, 4, 8 and so on pass true for the click's third argument.
            for (long beat = 0; !done.load(); ++beat) {
                midi::SendMidiClick(output, midi::MidiOutputSelection(), beat % 4 == 0, {},
                                    platform::TMonotonicClock::now());
                beats.store(beat + 1);
            }
        });
    std::vector<double> waits, closes;
    for (int round = 0; round < Rounds; ++round) {
        output.Open(index);
        // Leaves the port open for a moment so that the sending thread can be using it when Close
        // comes. The idle run pauses as well, which keeps the two runs comparable.
        std::this_thread::sleep_for(milliseconds(20));
        const Clock::time_point start = Clock::now();
        output.Close(index);
        const Clock::time_point end = Clock::now();
        // If Close starts at 0, reaches OutClose at 0.4 ms and returns at 1.0 ms, the wait is 0.4
        // ms and the close 0.6 ms. This needs OutClose to have run within this round.
        waits.push_back(Ms(system.ClosedAt - start));
        closes.push_back(Ms(end - system.ClosedAt));
    }
    // The thread holds references to done and beats, so it must be joined before this function
    // returns; destroying a thread that is still joinable would also end the program.
    done.store(true);
    if (metronome.joinable())
        metronome.join();
    std::printf("  %s, %d rounds, %ld beats sent:\n", busy ? "clicks sent flat out" : "idle", Rounds,
                beats.load());
    Print("wait until no send holds the port", waits);
    Print("closing the port", closes);
}

} // namespace

int main() {
    platform::SilenceAudioLibraryMessages();
    static TTimedMidiSystem system;
    if (system.Backend() == platform::TRtMidiSystem::TBackend::None) {
        std::printf("bench_midi_port_close: no JACK server and no ALSA sequencer: nothing to measure\n");
        return 0;
    }
    // The synthesizer: a virtual input port that takes the clicks.
    RtMidiIn synth(system.Backend() == platform::TRtMidiSystem::TBackend::Jack ? RtMidi::UNIX_JACK
                                                                               : RtMidi::LINUX_ALSA,
                   "TaktolinoBench");
    synth.setErrorCallback(&Ignore);
    // With a callback set, RtMidi delivers incoming messages to it instead of queueing them, so
    // the clicks do not pile up unread.
    synth.setCallback([](double, std::vector<unsigned char>*, void*) {});
    synth.openVirtualPort("bench synth");
    // Installed before this function first asks for the MIDI output, so that the timed OutClose is
    // in place when the ports are used.
    platform::SetMidiSystem(&system);
    midi::TMidiOutput& output = midi::MidiOutput();
    const int index = midibench::IndexOfPort(output.Devices, "bench synth");
    if (index < 0) {
        std::printf("bench_midi_port_close: the receiving port is not listed\n");
        return 1;
    }
    midi::MidiOutputSelection().SetTicked(index, true);
    std::printf("TMidiOutput::Close of a port on the %s, on the GUI thread:\n",
                system.Backend() == platform::TRtMidiSystem::TBackend::Jack ? "JACK dummy server"
                                                                            : "ALSA sequencer");
    for (bool busy : {false, true})
        Measure(busy, index, system);
    // The devices are released while the timed system is still installed; only then is the pointer
    // to it withdrawn.
    midi::FreeMidiDevices();
    platform::SetMidiSystem(nullptr);
    return 0;
}
