// The PC-speaker tone mixed into the stream (a machine without a speaker) on the JACK dummy server: a
// JACK client of ours records the stream and finds the tone onsets on JACK's frame clock. Prints how
// far each gap lies from the beat in frames, at 133 BPM (60 / 133 s = 19894.74 frames).
//
//   bench_engine_tone [--seconds N]   (30 by default)
#include <pa_jack.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "EngineOnJack.h"
#include "JackRecorder.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

using namespace engine;
using namespace std::chrono;

namespace {

constexpr int Bpm = 133;

int SecondsWanted(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            return std::max(5, std::atoi(argv[i + 1]));
    return 30;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("JACK_DEFAULT_SERVER")) {
        std::printf("Speaker tone: skipped, no JACK server (run through `make bench`)\n");
        return 0;
    }
    if (platform::HasPcSpeaker()) {
        std::printf("Speaker tone: skipped, this machine has a PC speaker (the tone goes there)\n");
        return 0;
    }
    const int seconds = SecondsWanted(argc, argv);
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard guard(dialogs);
    platform::TMessagePump pump;

    TNewThreadManager manager;
    TTaktolinoPortaudioThread* thread = testsupport::StartEngineOnJack(manager);
    std::this_thread::sleep_for(
        std::chrono::seconds(1)); // the stream runs a while before the user starts the click
    const char* client = nullptr;
    testsupport::TJackRecorder recorder("taktolino-tone-bench", std::size_t(seconds) * Bpm / 60 + 100);
    if (PaJack_GetClientName(&client) != paNoError || !recorder.Open() ||
        recorder.ConnectFrom(("^" + std::string(client) + ":").c_str()) != 2) {
        std::printf("Speaker tone: cannot record the stream\n");
        delete thread;
        return 1;
    }
    Set(ClickDevice, cdPcSpeaker);
    Set(BPM, Bpm);
    Set(BeatsPerBar, 4);
    Set(MetronomeRunning, true);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    Set(MetronomeRunning, false);
    std::this_thread::sleep_for(milliseconds(200));
    recorder.Close();
    thread->Suspend();
    const uint32_t late = thread->LateTones();
    const uint32_t moves = thread->ToneClockMoves();
    delete thread;

    const double beat = 60.0 * EngineSampleRate / Bpm;
    const auto& onsets = recorder.onsets;
    std::vector<double> off; // |gap - beat| in frames
    std::vector<long> gaps;
    std::size_t acrossXruns = 0; // a JACK xrun moves the recorder's frame clock: such gaps are not judged
    for (std::size_t k = 1; k < onsets.Count(); ++k) {
        if (recorder.XrunBetween(onsets[k - 1].Frame, onsets[k].Frame)) {
            ++acrossXruns;
            continue;
        }
        gaps.push_back(long(onsets[k].Frame - onsets[k - 1].Frame));
        off.push_back(std::abs(double(gaps.back()) - beat));
    }
    if (off.empty()) {
        std::printf("Speaker tone: no tones recorded\n");
        return 1;
    }
    std::sort(off.begin(), off.end());
    auto at = [&](double q) { return off[std::size_t(std::ceil(q * off.size())) - 1]; };
    const long lo = *std::min_element(gaps.begin(), gaps.end()),
               hi = *std::max_element(gaps.begin(), gaps.end());
    const std::size_t within =
        std::count_if(gaps.begin(), gaps.end(), [](long g) { return g == 19894 || g == 19895; });
    std::printf(
        "Speaker tone in the stream, %d BPM on the JACK dummy server for %d s: %zu gaps (beat %.2f frames)\n"
        "  |gap - beat| frames   p50 %.2f  p99 %.2f  max %.2f\n"
        "  gaps from %ld to %ld; 19894 or 19895: %zu of %zu\n"
        "  tones placed late %u, moves of the stream clock %u, JACK xruns %llu (%zu gaps across them not "
        "judged)\n",
        Bpm, seconds, gaps.size(), beat, at(0.5), at(0.99), off.back(), lo, hi, within, gaps.size(), late,
        moves, (unsigned long long)recorder.xruns.load(), acrossXruns);
    return 0;
}
