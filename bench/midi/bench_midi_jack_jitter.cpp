// The MIDI click's onsets on JACK's frame clock, before and after our own JACK client: the metronome
// thread's timer path at 120, 173 and 250 BPM for 100 intervals each into a JACK MIDI monitor of the
// bench's own, which stamps every note on with its frame. "RtMidi" sends through RtMidi's JACK output
// (the program's path before; RtMidi writes every message at the start of the next period), "ours"
// through the program's services (each message at its due time's frame plus a fixed latency).
//
// Reported per run, in frames: each gap's difference from the beat's frames (interval x 44100), and
// each onset's distance from the line through the first onset at the beat's frames (its jitter),
// p50 / p99 / max of their absolute values.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "JackMidiMonitor.h"
#include "MidiBenchSupport.h"
#include "app/MidiClickWiring.h"
#include "engine/BeatSchedule.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace std::chrono;

namespace {

constexpr std::size_t Beats = 101;

void Ignore(RtMidiError::Type, const std::string&, void*) {}

// The services as the program had them on JACK: one RtMidi JACK output per open port, every message
// sent at once.
class TRtMidiJackOutput : public platform::TRtMidiSystem {
public:
    TRtMidiJackOutput() { out_.setErrorCallback(&Ignore); }
    platform::TMidiResult OutOpen(platform::TMidiHandle& handle, uint32_t port) override {
        const uint32_t count = out_.getPortCount();
        for (uint32_t i = 0; i < count; ++i)
            if (out_.getPortName(i) == Name(port)) {
                out_.openPort(i, "Taktolino out");
                handle = static_cast<platform::TMidiHandle>(1);
                return platform::MidiNoError;
            }
        return platform::MidiErrBadDeviceId;
    }
    platform::TMidiResult OutClose(platform::TMidiHandle) override {
        out_.closePort();
        return platform::MidiNoError;
    }
    platform::TMidiResult OutShortMsg(platform::TMidiHandle, uint32_t message) override {
        const unsigned char bytes[3] = {static_cast<unsigned char>(message),
                                        static_cast<unsigned char>(message >> 8),
                                        static_cast<unsigned char>(message >> 16)};
        out_.sendMessage(bytes, 3);
        return platform::MidiNoError;
    }
    platform::TMidiResult OutShortMsgAt(platform::TMidiHandle handle, uint32_t message,
                                        platform::TMonotonicTime) override {
        return OutShortMsg(handle, message);
    }

private:
    std::string Name(uint32_t port) {
        platform::TMidiCaps caps;
        OutGetDevCaps(port, caps);
        return std::string(caps.ProductName, strnlen(caps.ProductName, platform::MidiProductNameLength));
    }
    RtMidiOut out_{RtMidi::UNIX_JACK, "Taktolino"};
};

struct TFigures {
    double P50, P99, Max;
};

TFigures Of(std::vector<double> values) {
    for (double& v : values)
        v = std::fabs(v);
    return {midibench::Percentile(values, 50), midibench::Percentile(values, 99),
            *std::max_element(values.begin(), values.end())};
}

void Run(const char* who, uint16_t bpm, testsupport::TJackMidiMonitor& monitor) {
    monitor.Clear();
    midibench::RunMidiClick(bpm, Beats, [&] { return monitor.NoteOns() >= Beats; });
    engine::ResetMetronomeState();
    std::vector<uint32_t> frames = monitor.NoteOnFrames();
    if (frames.size() < 3) {
        std::printf("  %-7s %3u BPM: %zu note ons, nothing to measure\n", who, bpm, frames.size());
        return;
    }
    frames.resize(std::min(frames.size(), Beats));
    const double exact = double(engine::TBeatSchedule::Interval(bpm).count()) * 44100 / 1e9;
    std::vector<double> gapErrors, onsets;
    for (std::size_t k = 1; k < frames.size(); ++k)
        gapErrors.push_back(static_cast<int32_t>(frames[k] - frames[k - 1]) - exact);
    for (std::size_t k = 0; k < frames.size(); ++k)
        onsets.push_back(static_cast<int32_t>(frames[k] - frames[0]) - k * exact);
    // The onsets' own line: their median offset from the first onset's, so one early first onset does
    // not count against all the others.
    std::vector<double> sorted = onsets;
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[sorted.size() / 2];
    for (double& onset : onsets)
        onset -= middle;
    const TFigures gap = Of(gapErrors), onset = Of(onsets);
    std::printf(
        "  %-7s %3u BPM %4zu onsets | gap error p50 %6.1f p99 %6.1f max %6.1f | onset jitter p50 %6.1f "
        "p99 %6.1f max %6.1f | %zu JACK xruns\n",
        who, bpm, frames.size(), gap.P50, gap.P99, gap.Max, onset.P50, onset.P99, onset.Max, monitor.Xruns());
}

void Measure(const char* who, testsupport::TJackMidiMonitor& monitor) {
    midi::FreeMidiDevices();
    midi::TMidiOutput& output = midi::MidiOutput();
    int index = -1;
    for (int i = 0; i < output.Devices.Count(); ++i)
        if (output.Devices.Strings(i) == monitor.PortName())
            index = i;
    if (index < 0) {
        std::printf("  %s: the monitor's port is not listed\n", who);
        return;
    }
    midi::MidiOutputSelection().SetTicked(index, true);
    output.Open(index);
    if (output.GetHandle(index) == platform::NoMidiHandle) {
        std::printf("  %s: cannot open the monitor's port (result %u)\n", who, output.MidiResult.load());
        return;
    }
    std::this_thread::sleep_for(milliseconds(100)); // a new connection carries data from a later period
    app::InstallMidiClick();
    for (uint16_t bpm : {120, 173, 250})
        Run(who, bpm, monitor);
    app::UninstallMidiClick();
    output.Close(index);
    midi::FreeMidiDevices();
}

} // namespace

int main() {
    platform::SilenceAudioLibraryMessages();
    if (platform::TRtMidiSystem().Backend() != platform::TRtMidiSystem::TBackend::Jack) {
        std::printf("bench_midi_jack_jitter: no JACK server (or the ALSA sequencer serves MIDI): skipped\n");
        return 0;
    }
    testsupport::TJackMidiMonitor monitor("bench-midi-monitor", 4 * Beats);
    if (!monitor.Open()) {
        std::printf("bench_midi_jack_jitter: the monitor's client did not start\n");
        return 1;
    }
    std::printf("MIDI click onsets on the JACK dummy server (44100 Hz, 512-frame periods), frames, %zu beats "
                "per run\n",
                Beats);
    {
        TRtMidiJackOutput before;
        platform::SetMidiSystem(&before);
        Measure("RtMidi", monitor);
        platform::SetMidiSystem(nullptr);
    }
    Measure("ours", monitor);
    return 0;
}
