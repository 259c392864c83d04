// Tempo heard against tempo set, for the audio grid and the timer path, old rules beside ours; and the
// process's CPU while a real stream runs on the JACK server.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "engine/ClickTrackRenderer.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Dialogs.h"
#include "platform/Sync.h"

using namespace engine;
using namespace std::chrono;

namespace {

// Onsets of the clicks in a rendered track: a click follows at least 1000 silent frames.
std::vector<uint64_t> Onsets(const std::vector<int16_t>& samples) {
    std::vector<uint64_t> onsets;
    uint64_t silent = 1000;
    for (uint64_t f = 0; f < samples.size() / 2; ++f) {
        if (samples[2 * f] == 0 && samples[2 * f + 1] == 0) {
            ++silent;
            continue;
        }
        if (silent >= 1000)
            onsets.push_back(f - 1); // the sounds open with one zero frame
        silent = 0;
    }
    return onsets;
}

void AudioGridTable() {
    std::printf("\nAudio grid: tempo set / tempo heard / error\n");
    std::printf("%5s | %-28s | %-28s\n", "BPM", "whole buffers (old rule)", "frame-exact (ours, rendered)");
    for (int bpm : {25, 60, 120, 160, 200, 250}) {
        const uint32_t framesPerBeat = FramesPerBeat(bpm, EngineSampleRate);
        const double oldHeard = 60.0 * EngineSampleRate / ((framesPerBeat >> 9) << 9);
        const auto onsets = Onsets(RenderClickTrack({static_cast<uint16_t>(bpm), 4, 20ull * framesPerBeat}));
        const double meanFrames = double(onsets.back() - onsets.front()) / (onsets.size() - 1);
        const double heard = 60.0 * EngineSampleRate / meanFrames;
        std::printf("%5d | %8.2f  %+8.3f %%         | %8.3f  %+8.4f %%  (%zu clicks)\n", bpm, oldHeard,
                    100.0 * (oldHeard - bpm) / bpm, heard, 100.0 * (heard - bpm) / bpm, onsets.size());
    }
}

struct TimerStats {
    double tempoErrorPercent;
    double p50, p99, max; // lateness against the ideal grid from the first beat, ms
};

TimerStats Analyse(const std::vector<steady_clock::time_point>& beats, int bpm) {
    const double interval = 60.0 / bpm;
    std::vector<double> lateness;
    for (std::size_t k = 0; k < beats.size(); ++k)
        lateness.push_back(1e3 * (duration<double>(beats[k] - beats[0]).count() - k * interval));
    const double heard = 60.0 * (beats.size() - 1) / duration<double>(beats.back() - beats.front()).count();
    std::sort(lateness.begin(), lateness.end());
    // Nearest rank: the smallest value with at least q of the beats at or below it.
    auto at = [&](double q) { return lateness[std::size_t(std::ceil(q * lateness.size())) - 1]; };
    return {100.0 * (heard - bpm) / bpm, at(0.5), at(0.99), lateness.back()};
}

// The old rule: a beat fires when more than one rounded-millisecond interval has passed since the
// last one fired, polled every 3 ms on the millisecond tick.
std::vector<steady_clock::time_point> OldRuleBeats(int bpm, int count) {
    const uint64_t interval = std::lrint(60000.0 / bpm);
    std::vector<steady_clock::time_point> beats;
    platform::TEvent wait;
    uint64_t last = 0;
    while (int(beats.size()) < count) {
        const uint64_t now = platform::GetTickCount64();
        if (int64_t(now - last) > int64_t(interval)) {
            last = now;
            beats.push_back(steady_clock::now());
        }
        wait.WaitFor(milliseconds(3));
    }
    return beats;
}

class Recorder : public TTimerClickSink {
public:
    void MidiClick(bool) override {
        std::lock_guard lock(mutex);
        beats.push_back(steady_clock::now());
    }
    void SpeakerTone(uint32_t, uint32_t) override {}
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return beats.size();
    }
    std::mutex mutex;
    std::vector<steady_clock::time_point> beats;
};

std::vector<steady_clock::time_point> OurBeats(int bpm, int count) {
    TNewThreadManager manager;
    TTaktolinoPortaudioThread thread(manager, &AudioStreamCallback, true);
    Recorder recorder;
    thread.SetTimerClickSink(&recorder);
    Set(ClickDevice, cdMidi);
    Set(BPM, bpm);
    Set(MetronomeRunning, true);
    thread.Resume();
    while (int(recorder.Count()) < count)
        std::this_thread::sleep_for(milliseconds(20));
    Set(MetronomeRunning, false);
    thread.Suspend();
    recorder.beats.resize(count);
    return recorder.beats;
}

void TimerTable() {
    std::printf("\nTimer path (MIDI / PC speaker), 100 beats each, both rules measured side by side\n");
    std::printf("%5s | %-8s | %12s | %10s %10s %10s\n", "BPM", "rule", "tempo error", "p50 late", "p99 late",
                "max late");
    for (int bpm : {60, 250}) {
        std::vector<steady_clock::time_point> oldBeats;
        std::thread old([&] { oldBeats = OldRuleBeats(bpm, 100); });
        auto ours = OurBeats(bpm, 100);
        old.join();
        for (auto [name, beats] : {std::pair{"old", &oldBeats}, std::pair{"ours", &ours}}) {
            const TimerStats s = Analyse(*beats, bpm);
            std::printf("%5d | %-8s | %+10.3f %% | %7.3f ms %7.3f ms %7.3f ms\n", bpm, name,
                        s.tempoErrorPercent, s.p50, s.p99, s.max);
        }
    }
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void StreamCpu(int seconds) {
    if (!std::getenv("JACK_DEFAULT_SERVER")) {
        std::printf("\nStream CPU: skipped, no JACK server (run through `make bench`)\n");
        return;
    }
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard guard(dialogs);
    TNewThreadManager manager;
    auto* thread = new TTaktolinoPortaudioThread(manager, &AudioStreamCallback, true);
    thread->Config->HostApi = "JACK";
    PortAudioThread.store(thread);
    thread->Resume();
    thread->InitAndOpenStream();
    thread->StartStream();
    std::this_thread::sleep_for(milliseconds(500));
    Set(ClickDevice, cdAudio);
    Set(BPM, 120);
    Set(MetronomeRunning, true);
    const double cpu0 = CpuSeconds();
    const uint64_t frames0 = FrameCounter.load();
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = duration<double>(steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    const double buffers = (FrameCounter.load() - frames0) / 512.0;
    Set(MetronomeRunning, false);
    delete thread;
    std::printf("\nWhole process while the stream runs %d s on the JACK dummy server (120 BPM, clicking):\n"
                "  CPU %.3f s in %.1f s = %.2f %% of one core; %.1f buffers/s\n",
                seconds, cpu, wall, 100.0 * cpu / wall, buffers / wall);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AudioGridTable();
    TimerTable();
    StreamCpu(30);
    return 0;
}
