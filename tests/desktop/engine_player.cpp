// Plays the metronome through the real engine the way the program does (PortAudio's default device,
// or the host API in TAKTOLINO_AUDIO_HOST), for the sound-server test to record from outside:
//   engine_player BPM BEATS_PER_BAR SECONDS
// It stops between a beat message and the next click, so every click heard has had its message.
// Prints one "key value" line per figure the test compares with the recording:
//   stream <text of the worker's report on each command, failures included>
//   latency-frames <output latency PortAudio reports for the open stream>
//   message-delay-frames <frames from a click to its beat message>
//   first-click-ns <CLOCK_MONOTONIC when the callback wrote the buffer that starts with the first click>
//   underflow-frames <frame count at each buffer PortAudio flagged as an output underflow, up to 64>
//   beats <beat messages received>
//   beats-in-order <1 when they ran 1..BEATS_PER_BAR without a gap or repeat>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QCoreApplication>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

using namespace engine;
using namespace std::chrono;

namespace {

std::atomic<int64_t> FirstClickNs{0};
// Buffers PortAudio flagged as late: where the machine, not the timing, broke the stream.
constexpr std::size_t MaxUnderflows = 64;
std::array<uint64_t, MaxUnderflows> UnderflowFrames{};
std::atomic<std::size_t> Underflows{0};

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The engine's callback; notes the time of the buffer whose first frame is the first click.
int TimingCallback(const void* input, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user) {
    if (FrameCounter.load(std::memory_order_relaxed) == 0 && Get(MetronomeRunning) &&
        FirstClickNs.load(std::memory_order_relaxed) == 0)
        FirstClickNs.store(MonotonicNs(), std::memory_order_relaxed);
    if ((flags & paOutputUnderflow) && Get(MetronomeRunning)) {
        const std::size_t n = Underflows.load(std::memory_order_relaxed);
        if (n < MaxUnderflows)
            UnderflowFrames[n] = FrameCounter.load(std::memory_order_relaxed);
        Underflows.store(n + 1, std::memory_order_release);
    }
    return AudioStreamCallback(input, output, frames, time, flags, user);
}

class TWindow : public platform::TMessageTarget {
public:
    explicit TWindow(int beatsPerBar) : beatsPerBar_(beatsPerBar) {}
    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg == WM_BEAT) {
            inOrder = inOrder && message.WParam == expected_;
            expected_ = message.WParam % beatsPerBar_ + 1;
            ++beats;
            if (stopAfterThis)
                Set(MetronomeRunning, false);
        } else if (message.Msg == WM_STATUS_REPORT) {
            std::unique_ptr<TThreadMessageObject> report(
                reinterpret_cast<TThreadMessageObject*>(message.LParam));
            std::printf("stream %s %ld %s\n", report->MessageName.c_str(), long(message.WParam),
                        report->MessageData.c_str());
            if (message.WParam != paNoError)
                failed = true;
        }
    }
    int beats = 0;
    bool inOrder = true;
    bool stopAfterThis = false;
    bool failed = false;

private:
    int beatsPerBar_;
    intptr_t expected_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: engine_player BPM BEATS_PER_BAR SECONDS\n");
        return 2;
    }
    const int bpm = std::atoi(argv[1]), beatsPerBar = std::atoi(argv[2]), seconds = std::atoi(argv[3]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard guard(dialogs);
    platform::TMessagePump pump;
    TWindow window(beatsPerBar);
    pump.Register(&window);
    BeatWindow.store(&window);
    StatusWindow.store(&window);

    TNewThreadManager manager;
    auto* thread = new TTaktolinoPortaudioThread(manager, &TimingCallback, true);
    PortAudioThread.store(thread);
    thread->Resume();
    thread->InitAndOpenStream();
    thread->StartStream();
    pollfd wake{pump.WakeupDescriptor(), POLLIN, 0};
    auto pumpFor = [&](milliseconds span) {
        for (const auto end = steady_clock::now() + span; steady_clock::now() < end;) {
            ::poll(&wake, 1, 50);
            pump.DeliverPostedMessages();
        }
    };
    // The stream runs silent for a second first, as it does in the program before the user presses play.
    pumpFor(std::chrono::seconds(1));
    if (window.failed || !thread->OutputLatencyFrames()) {
        delete thread;
        std::printf("stream-failed 1\n");
        return 1;
    }
    std::printf("latency-frames %u\nmessage-delay-frames %u\n", *thread->OutputLatencyFrames(),
                thread->BeatMessageDelay());

    Set(ClickDevice, cdAudio);
    Set(BPM, bpm);
    Set(BeatsPerBar, beatsPerBar);
    Set(MetronomeRunning, true);
    pumpFor(std::chrono::seconds(seconds));
    window.stopAfterThis = true;
    while (Get(MetronomeRunning)) {
        ::poll(&wake, 1, 50);
        pump.DeliverPostedMessages();
    }
    pumpFor(milliseconds(300));
    delete thread;
    pump.DeliverPostedMessages();
    std::printf("underflow-frames");
    for (std::size_t i = 0; i < std::min(Underflows.load(), MaxUnderflows); ++i)
        std::printf(" %llu", (unsigned long long)UnderflowFrames[i]);
    std::printf("\nunderflows %zu\n", Underflows.load());
    std::printf("first-click-ns %lld\nbeats %d\nbeats-in-order %d\n", (long long)FirstClickNs.load(),
                window.beats, window.inOrder ? 1 : 0);
    return window.failed ? 1 : 0;
}
