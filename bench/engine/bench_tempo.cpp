// Tempo heard against tempo set on the audio grid, the old whole-buffer rule beside ours; and the
// process's CPU while a real stream runs on the JACK server. The timer path's precision is measured by
// bench_timer_precision.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "EngineOnJack.h"
#include "engine/ClickTrackRenderer.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Dialogs.h"

using namespace engine;
using namespace std::chrono;

namespace {

// Onsets of the clicks in a rendered track: a click follows at least 1000 silent frames.
std::vector<uint64_t> Onsets(const std::vector<int16_t>& samples) {
    std::vector<uint64_t> onsets;
    // Starts at the threshold, so the track's first click counts although no long silence precedes
    // it.
    uint64_t silent = 1000;
    for (uint64_t f = 0; f < samples.size() / 2; ++f) {
        // A frame is silent only when both interleaved channels are zero. Short runs of zeros
        // inside a click stay below 1000 and do not split it into two onsets.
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
        // The shifts round the beat down to whole 512-frame buffers: 22050 frames become 43 * 512
        // = 22016, so the old rule plays about 0.15 % fast.
        const double oldHeard = 60.0 * EngineSampleRate / ((framesPerBeat >> 9) << 9);
        std::vector<int16_t> track;
        RenderClickTrack({static_cast<uint16_t>(bpm), 4, 20ull * framesPerBeat},
                         [&](const int16_t* samples, std::size_t frames) {
                             track.insert(track.end(), samples, samples + 2 * frames);
                             return true;
                         });
        const auto onsets = Onsets(track);
        // n onsets enclose n - 1 beats, so 20 clicks divide by 19. Needs at least two onsets.
        const double meanFrames = double(onsets.back() - onsets.front()) / (onsets.size() - 1);
        const double heard = 60.0 * EngineSampleRate / meanFrames;
        std::printf("%5d | %8.2f  %+8.3f %%         | %8.3f  %+8.4f %%  (%zu clicks)\n", bpm, oldHeard,
                    100.0 * (oldHeard - bpm) / bpm, heard, 100.0 * (heard - bpm) / bpm, onsets.size());
    }
}

// User plus system time of all the process's threads since it started. A single reading means
// little, so StreamCpu subtracts two.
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
    TTaktolinoPortaudioThread* thread = testsupport::StartEngineOnJack(manager);
    // Keeps the cost of starting the stream out of the measured window, which opens at the first
    // CPU reading below.
    std::this_thread::sleep_for(milliseconds(500));
    Set(ClickDevice, cdAudio);
    Set(BPM, 120);
    Set(MetronomeRunning, true);
    const double cpu0 = CpuSeconds();
    const uint64_t frames0 = FrameCounter.load();
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Divides by the time that really passed, as sleep_for may return later than asked.
    const double wall = duration<double>(steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    // Counts in buffers of 512 frames; 44100 frames in a second would give about 86.1.
    const double buffers = (FrameCounter.load() - frames0) / 512.0;
    Set(MetronomeRunning, false);
    // Runs after the last readings, so the shutdown does not count, and before the manager the
    // thread was started with goes out of scope.
    delete thread;
    std::printf("\nWhole process while the stream runs %d s on the JACK dummy server (120 BPM, clicking):\n"
                "  CPU %.3f s in %.1f s = %.2f %% of one core; %.1f buffers/s\n",
                seconds, cpu, wall, 100.0 * cpu / wall, buffers / wall);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Renders in memory without a server, so the table appears even when StreamCpu skips.
    AudioGridTable();
    StreamCpu(30);
    return 0;
}
