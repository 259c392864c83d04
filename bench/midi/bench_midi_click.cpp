// Measures the MIDI click of the metronome thread's own loop (engine::TTaktolinoPortaudioThread with
// MIDI output) over 100 beat intervals at 120 and 250 BPM: when each note on leaves the program (the
// send point, the short-message call to the MIDI services) and, separately, when the JACK dummy
// server hands it to a receiving port. The receiver is an RtMidi port, which hands each message on
// at its period's boundary (512 frames, 11.6 ms): its timing shows that quantisation on top of ours
// (bench_midi_jack_jitter measures the frames themselves).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "MidiBenchSupport.h"
#include "app/MidiClickWiring.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace std::chrono;
using Clock = steady_clock;

namespace {

constexpr std::size_t Beats = 101; // 100 intervals
constexpr uint8_t NoteOn10 = 0x99;

// Send times of the note ons, taken just before the short message goes to the services.
class TSendLog {
public:
    void Add(Clock::time_point at) {
        const std::size_t i = count_.load(std::memory_order_relaxed);
        if (i < times_.size()) {
            times_[i] = at;
            count_.store(i + 1, std::memory_order_release);
        }
    }
    std::size_t Count() const { return count_.load(std::memory_order_acquire); }
    std::vector<Clock::time_point> Times() const { return {times_.begin(), times_.begin() + Count()}; }
    void Clear() { count_.store(0); }

private:
    std::array<Clock::time_point, Beats + 8> times_{};
    std::atomic<std::size_t> count_{0};
};

// The RtMidi services with a clock at the send point.
class TTimedMidiSystem : public platform::TRtMidiSystem {
public:
    platform::TMidiResult OutShortMsg(platform::TMidiHandle handle, uint32_t message) override {
        if ((message & 0xFF) == NoteOn10 && (message >> 16 & 0xFF) != 0)
            Sent.Add(Clock::now());
        return TRtMidiSystem::OutShortMsg(handle, message);
    }
    platform::TMidiResult OutShortMsgAt(platform::TMidiHandle handle, uint32_t message,
                                        platform::TMonotonicTime due) override {
        if ((message & 0xFF) == NoteOn10 && (message >> 16 & 0xFF) != 0)
            Sent.Add(Clock::now());
        return TRtMidiSystem::OutShortMsgAt(handle, message, due);
    }
    TSendLog Sent;
};

// The synthesizer: a virtual input port that stamps each note on as it arrives.
class TReceiver {
public:
    explicit TReceiver(RtMidi::Api api) : in_(api, "TaktolinoBench") {
        in_.setErrorCallback(&Ignore);
        in_.setCallback(&Received, this);
        in_.openVirtualPort("bench receiver");
    }
    std::vector<Clock::time_point> Times() {
        std::lock_guard lock(mutex_);
        return times_;
    }
    std::size_t Wrong() {
        std::lock_guard lock(mutex_);
        return wrong_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        times_.clear();
        wrong_ = 0;
    }

private:
    static void Ignore(RtMidiError::Type, const std::string&, void*) {}
    static void Received(double, std::vector<unsigned char>* message, void* self) {
        const Clock::time_point now = Clock::now();
        auto* receiver = static_cast<TReceiver*>(self);
        std::lock_guard lock(receiver->mutex_);
        if (message->size() != 3)
            ++receiver->wrong_;
        else if ((*message)[0] == NoteOn10)
            receiver->times_.push_back(now);
        else if ((*message)[0] != 0x89)
            ++receiver->wrong_;
    }

    RtMidiIn in_;
    std::mutex mutex_;
    std::vector<Clock::time_point> times_;
    std::size_t wrong_ = 0;
};

using midibench::Ms;
using midibench::Percentile;

// Tempo and lateness of a run of beats against the grid that starts at the first of them.
void Report(const char* what, const std::vector<Clock::time_point>& times, uint16_t bpm) {
    if (times.size() < 2) {
        std::printf("  %s: %zu beats, nothing to measure\n", what, times.size());
        return;
    }
    const std::size_t n = times.size() - 1;
    const nanoseconds interval = engine::TBeatSchedule::Interval(bpm);
    const double meanIntervalMs = Ms(times.back() - times.front()) / n;
    const double heard = 60000.0 / meanIntervalMs;
    std::vector<double> lateness;
    double shortest = 1e9;
    double longest = 0;
    for (std::size_t k = 1; k <= n; ++k) {
        lateness.push_back(Ms(times[k] - (times[0] + k * interval)));
        shortest = std::min(shortest, Ms(times[k] - times[k - 1]));
        longest = std::max(longest, Ms(times[k] - times[k - 1]));
    }
    std::printf("  %s: %zu intervals, tempo %.4f BPM (mean tempo error %+.4f %%), interval %.3f .. %.3f ms\n",
                what, n, heard, (heard - bpm) / bpm * 100.0, shortest, longest);
    std::printf("    lateness against the grid of its first beat: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                Percentile(lateness, 50), Percentile(lateness, 99),
                *std::max_element(lateness.begin(), lateness.end()));
}

void ReportDelivery(const std::vector<Clock::time_point>& sent,
                    const std::vector<Clock::time_point>& received) {
    std::vector<double> delay;
    for (std::size_t k = 0; k < std::min(sent.size(), received.size()); ++k)
        delay.push_back(Ms(received[k] - sent[k]));
    if (delay.empty())
        return;
    std::printf("    send-to-receive delay: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", Percentile(delay, 50),
                Percentile(delay, 99), *std::max_element(delay.begin(), delay.end()));
}

void Measure(uint16_t bpm, TTimedMidiSystem& system, TReceiver& receiver) {
    system.Sent.Clear();
    receiver.Clear();
    midibench::RunMidiClick(bpm, Beats, [&] { return system.Sent.Count() >= Beats; });
    std::this_thread::sleep_for(milliseconds(200)); // the last periods of the server
    engine::ResetMetronomeState();

    std::vector<Clock::time_point> sent = system.Sent.Times();
    std::vector<Clock::time_point> received = receiver.Times();
    sent.resize(std::min(sent.size(), Beats));
    received.resize(std::min(received.size(), Beats));
    std::printf("MIDI click at %u BPM, metronome thread timer path:\n", bpm);
    Report("send point (metronome thread)", sent, bpm);
    Report("receiving port (JACK dummy server)", received, bpm);
    std::printf("    %zu of %zu note ons delivered, %zu unexpected messages\n", received.size(), sent.size(),
                receiver.Wrong());
    ReportDelivery(sent, received);
}

} // namespace

int main() {
    platform::SilenceAudioLibraryMessages();
    static TTimedMidiSystem system;
    const platform::TRtMidiSystem::TBackend backend = system.Backend();
    if (backend == platform::TRtMidiSystem::TBackend::None) {
        std::printf("bench_midi_click: no JACK server and no ALSA sequencer: nothing to measure\n");
        return 0;
    }
    const RtMidi::Api api =
        backend == platform::TRtMidiSystem::TBackend::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
    TReceiver receiver(api);
    platform::SetMidiSystem(&system);

    midi::TMidiOutput& output = midi::MidiOutput();
    const int index = midibench::IndexOfPort(output.Devices, "bench receiver");
    if (index < 0) {
        std::printf("bench_midi_click: the receiving port is not listed\n");
        return 1;
    }
    midi::MidiOutputSelection().SetTicked(index, true);
    output.Open(index);
    if (output.GetHandle(index) == platform::NoMidiHandle) {
        std::printf("bench_midi_click: cannot open the receiving port (result %u)\n",
                    output.MidiResult.load());
        return 1;
    }
    std::printf("MIDI services: %s; %zu beats per run\n",
                backend == platform::TRtMidiSystem::TBackend::Jack ? "JACK" : "ALSA sequencer", Beats);
    app::InstallMidiClick();
    for (uint16_t bpm : {120, 250})
        Measure(bpm, system, receiver);
    app::UninstallMidiClick();
    output.Close(index);
    midi::FreeMidiDevices();
    platform::SetMidiSystem(nullptr);
    return 0;
}
