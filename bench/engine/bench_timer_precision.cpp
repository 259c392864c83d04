// Timer precision of the metronome thread's timer path (MIDI / PC speaker) against a plain loop that
// sleeps to absolute deadlines with clock_nanosleep, both in the same run: lateness at the send point
// against the grid from the first beat, idle and with one core kept busy, each with and without
// real-time scheduling (SCHED_FIFO at the metronome thread's priority; ours asks for it as the program
// does, the plain loop directly).
//
//   bench_engine_timer_precision [--beats N]   (200 by default)
//
// Lateness here is the time from the due instant to the send; `perf sched timehist` splits it into the
// timer's own wake-up and the wait for a processor (sch delay), which is what a loaded machine adds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"

using namespace engine;
using namespace std::chrono;

namespace {

using Times = std::vector<steady_clock::time_point>;

struct Lateness {
    double p50, p99, max; // ms
};

Lateness Analyse(const Times& beats, nanoseconds interval) {
    std::vector<double> late;
    for (std::size_t k = 0; k < beats.size(); ++k)
        late.push_back(duration<double, std::milli>(beats[k] - beats[0] - int64_t(k) * interval).count());
    std::sort(late.begin(), late.end());
    // Nearest rank: the smallest value with at least q of the beats at or below it.
    auto at = [&](double q) { return late[std::size_t(std::ceil(q * late.size())) - 1]; };
    return {at(0.5), at(0.99), late.back()};
}

// Its beats fall half an interval after ours: two threads woken at the same instant would queue for
// the processor behind each other, and the second would look late.
Times PlainLoop(nanoseconds interval, int count, bool realtime) {
    pthread_setname_np(pthread_self(), "plain-loop");
    if (realtime) {
        const sched_param param{TTaktolinoPortaudioThread::RealtimePriority};
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    Times beats;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    next.tv_nsec += long(interval.count() / 2 % 1000000000);
    next.tv_sec += time_t(interval.count() / 2 / 1000000000) + next.tv_nsec / 1000000000;
    next.tv_nsec %= 1000000000;
    for (int k = 0; k < count; ++k) {
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        beats.push_back(steady_clock::now());
        next.tv_nsec += long(interval.count() % 1000000000);
        next.tv_sec += time_t(interval.count() / 1000000000) + next.tv_nsec / 1000000000;
        next.tv_nsec %= 1000000000;
    }
    return beats;
}

class Recorder : public TTimerClickSink {
public:
    void MidiClick(const TMidiBeatClick&) override {
        std::lock_guard lock(mutex);
        beats.push_back(steady_clock::now());
    }
    void SpeakerTone(uint32_t, uint32_t, platform::TMonotonicTime) override {}
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return beats.size();
    }
    std::mutex mutex;
    Times beats;
};

struct OurRun {
    Times beats;
    uint64_t wakeUps;
    platform::TRealtimeGrant grant;
};

OurRun OurTimerPath(int bpm, int count, bool realtime) {
    ResetMetronomeState();
    TNewThreadManager manager;
    TTaktolinoPortaudioThread thread(manager, &AudioStreamCallback, true);
    Recorder recorder;
    thread.SetTimerClickSink(&recorder);
    thread.RequestRealtime = realtime;
    SetClickDevice(cdMidi);
    SetTempo(bpm);
    thread.Resume();
    SetMetronomeRunning(true);
    while (int(recorder.Count()) < count)
        std::this_thread::sleep_for(milliseconds(50));
    SetMetronomeRunning(false);
    thread.Suspend();
    const uint64_t wakeUps = thread.WakeUps();
    recorder.beats.resize(count);
    ResetMetronomeState();
    return {recorder.beats, wakeUps, thread.RealtimeGrant()};
}

const char* GrantName(platform::TRealtimeGrant grant) {
    switch (grant) {
    case platform::TRealtimeGrant::rtDirect:
        return "SCHED_FIFO directly";
    case platform::TRealtimeGrant::rtRealtimeKit:
        return "SCHED_RR through RealtimeKit";
    case platform::TRealtimeGrant::rtNone:
        return "real time refused";
    default:
        return "normal scheduling";
    }
}

void Print(int bpm, const char* load, const char* who, const Lateness& l, const std::string& extra) {
    std::printf("%5d | %-7s | %-6s | %8.3f %8.3f %8.3f | %s\n", bpm, load, who, l.p50, l.p99, l.max,
                extra.c_str());
}

} // namespace

int main(int argc, char** argv) {
    int beats = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--beats") == 0)
            beats = std::max(3, std::atoi(argv[i + 1]));

    std::printf("Timer precision, %d beats each: lateness at the send point against the grid from the first "
                "beat (ms)\n",
                beats);
    std::printf("%5s | %-7s | %-6s | %8s %8s %8s | %s\n", "BPM", "load", "loop", "p50", "p99", "max", "");
    bool goalsHold = true;
    for (bool busy : {false, true}) {
        std::atomic<bool> spin{busy};
        std::thread burner([&] {
            volatile uint64_t x = 0;
            while (spin.load(std::memory_order_relaxed))
                x = x + 1;
        });
        for (bool realtime : {false, true}) {
            for (int bpm : {60, 250}) {
                const nanoseconds interval = TBeatSchedule::Interval(bpm);
                Times plain;
                std::thread reference([&] { plain = PlainLoop(interval, beats, realtime); });
                const OurRun ours = OurTimerPath(bpm, beats, realtime);
                reference.join();
                const Lateness p = Analyse(plain, interval), o = Analyse(ours.beats, interval);
                const std::string load = std::string(busy ? "busy" : "idle") + (realtime ? " RT" : "");
                Print(bpm, load.c_str(), "plain", p, "");
                const bool holds = o.p99 <= p.p99 + 0.1;
                goalsHold = goalsHold && holds;
                char extra[128];
                std::snprintf(
                    extra, sizeof extra, "%llu wake-ups for %d beats; %s; p99 within 0.1 ms of plain: %s",
                    (unsigned long long)ours.wakeUps, beats, GrantName(ours.grant), holds ? "yes" : "NO");
                Print(bpm, load.c_str(), "ours", o, extra);
            }
        }
        spin = false;
        burner.join();
    }
    std::printf("Goals %s\n", goalsHold ? "hold" : "missed in at least one row");
    return 0;
}
