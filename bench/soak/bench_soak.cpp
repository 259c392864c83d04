// Soak: the engine clicks at 250 BPM on the JACK dummy server for a long time (60 s by default,
// `--seconds N` or TAKTOLINO_SOAK_SECONDS for the full hour). A JACK client of our own records the
// stream's output and finds the click onsets on JACK's frame clock. Checks at the end: every beat
// message arrived in order, the onsets keep the exact beat gap (reported for the whole run and for its
// last three minutes), the accent sounds on beat 1, no xrun, resident memory within 1 MB of the start.
#include <jack/jack.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>

#include "EngineOnJack.h"
#include "JackRecorder.h"
#include "OnsetDetector.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

using namespace engine;
using namespace std::chrono;

namespace {

constexpr int SoakBpm = 250;
constexpr int SoakBeatsPerBar = 4;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// PortAudio's view of the stream: output underflows it reports to the callback.
std::atomic<uint64_t> StreamUnderflows{0};

int CountingCallback(const void* input, void* output, unsigned long frames,
                     const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user) {
    if (flags & (paOutputUnderflow | paOutputOverflow))
        StreamUnderflows.fetch_add(1, std::memory_order_relaxed);
    return AudioStreamCallback(input, output, frames, time, flags, user);
}

// The main window's part: receives the beat messages, checks their numbers run 1..4 without a gap.
class TBeatCounter : public platform::TMessageTarget {
public:
    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg != WM_BEAT)
            return;
        const int beat = static_cast<int>(message.WParam);
        if (beat != expected)
            ++outOfOrder;
        expected = beat % SoakBeatsPerBar + 1;
        ++count;
        if (stopAfterThis)
            Set(MetronomeRunning, false); // stop between this click's message and the next click
    }
    int expected = 1;
    uint64_t count = 0;
    uint64_t outOfOrder = 0;
    bool stopAfterThis = false;
};

int SecondsWanted(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            return std::atoi(argv[i + 1]);
    if (const char* env = std::getenv("TAKTOLINO_SOAK_SECONDS"); env && *env)
        return std::atoi(env);
    return 60;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = SecondsWanted(argc, argv);
    if (seconds < 10) {
        std::fprintf(stderr, "bench_soak: --seconds must be at least 10\n");
        return 2;
    }
    if (!std::getenv("JACK_DEFAULT_SERVER")) {
        std::printf("Soak: skipped, no JACK server (run through `make bench`)\n");
        return 0;
    }
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard guard(dialogs);

    const uint32_t framesPerBeat = FramesPerBeat(SoakBpm, EngineSampleRate);
    testsupport::TJackRecorder recorder("taktolino-soak-recorder",
                                        static_cast<std::size_t>(seconds) * SoakBpm / 60 + 1000);
    if (!recorder.Open()) {
        std::printf("Soak: cannot open a JACK client\n");
        return 1;
    }

    platform::TMessagePump pump;
    TBeatCounter window;
    pump.Register(&window);
    BeatWindow.store(&window);
    TNewThreadManager manager;
    TTaktolinoPortaudioThread* thread = testsupport::StartEngineOnJack(manager, &CountingCallback);
    const char* paClient = "PortAudio";
    for (int i = 0; i < 100 && recorder.ConnectFrom(paClient) < 2; ++i)
        std::this_thread::sleep_for(milliseconds(50));

    Set(ClickDevice, cdAudio);
    Set(BPM, SoakBpm);
    Set(BeatsPerBar, SoakBeatsPerBar);
    // Connecting clients reorders JACK's graph, which may cost a cycle: count what happens from here.
    const uint64_t xrunsBefore = recorder.xruns.load(), underflowsBefore = StreamUnderflows.load();
    Set(MetronomeRunning, true);
    const auto t0 = steady_clock::now();
    long rssStart = -1;
    pollfd wake{pump.WakeupDescriptor(), POLLIN, 0};
    while (Get(MetronomeRunning)) {
        ::poll(&wake, 1, 1000);
        pump.DeliverPostedMessages();
        const auto elapsed = steady_clock::now() - t0;
        if (rssStart < 0 && elapsed >= std::chrono::seconds(5)) // the stream and its caches have settled
            rssStart = ResidentKiB();
        if (elapsed >= std::chrono::seconds(seconds))
            window.stopAfterThis = true;
    }
    std::this_thread::sleep_for(milliseconds(500));
    pump.DeliverPostedMessages();
    const long rssEnd = ResidentKiB();
    const double wall = duration<double>(steady_clock::now() - t0).count();
    const uint32_t delay = thread->BeatMessageDelay();
    const TClickSound& high = thread->ClickHighSound();
    const TClickSound& low = thread->ClickLowSound();
    const std::vector<int16_t> accent(high.Samples(), high.Samples() + 2 * EngineFramesPerBuffer);
    const std::vector<int16_t> plain(low.Samples(), low.Samples() + 2 * EngineFramesPerBuffer);
    delete thread;
    BeatWindow.store(nullptr);
    recorder.Close();

    const testsupport::TOnsetDetector& onsets = recorder.onsets;
    const std::size_t n = onsets.Count();
    // The last three minutes, or the whole run when it is shorter.
    const std::size_t lastBeats = std::min<std::size_t>(n, 3 * 60 * SoakBpm / 60);
    uint64_t offGaps = 0, offGapsLast = 0, maxOff = 0, accentWrong = 0;
    for (std::size_t k = 1; k < n; ++k) {
        const uint64_t gap = onsets[k].Frame - onsets[k - 1].Frame;
        const uint64_t off = gap > framesPerBeat ? gap - framesPerBeat : framesPerBeat - gap;
        if (off) {
            ++offGaps;
            offGapsLast += k >= n - lastBeats + 1;
            maxOff = std::max(maxOff, off);
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        accentWrong += testsupport::SoundsLikeAccent(onsets[k], accent.data(), plain.data(),
                                                     EngineFramesPerBuffer) != (k % SoakBeatsPerBar == 0);

    const bool countOk = window.count == n && window.outOfOrder == 0 && onsets.Overflow() == 0;
    const bool rssOk = std::labs(rssEnd - rssStart) <= 1024;
    const uint64_t xruns = recorder.xruns.load() - xrunsBefore;
    const uint64_t underflows = StreamUnderflows.load() - underflowsBefore;
    const bool ok =
        countOk && offGaps == 0 && accentWrong == 0 && xruns == 0 && underflows == 0 && rssOk && n > 1;
    std::printf(
        "Soak: %d BPM in %d/4 on the JACK dummy server for %.0f s (beat = %u frames, message delay %u)\n"
        "  clicks recorded        %zu (expected about %.0f)\n"
        "  beat messages          %llu, out of order %llu -> %s\n"
        "  gaps off the beat      %llu of %zu (max %llu frames); in the last %zu beats: %llu\n"
        "  accent not on beat 1   %llu\n"
        "  xruns while clicking   JACK %llu, PortAudio underflows %llu (before: %llu, %llu)\n"
        "  resident memory        %ld KiB at 5 s, %ld KiB at the end (%+ld KiB)\n"
        "  result                 %s\n",
        SoakBpm, SoakBeatsPerBar, wall, framesPerBeat, delay, n, wall * SoakBpm / 60.0,
        (unsigned long long)window.count, (unsigned long long)window.outOfOrder,
        countOk ? "every click's message arrived" : "MISMATCH", (unsigned long long)offGaps, n ? n - 1 : 0,
        (unsigned long long)maxOff, lastBeats, (unsigned long long)offGapsLast,
        (unsigned long long)accentWrong, (unsigned long long)xruns, (unsigned long long)underflows,
        (unsigned long long)xrunsBefore, (unsigned long long)underflowsBefore, rssStart, rssEnd,
        rssEnd - rssStart, ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
