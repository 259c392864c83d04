// Cost of one stream buffer: the callback with the metronome clicking, and while stopped.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"

using namespace engine;

namespace {

// Calls the stream callback directly, with no open stream, so just its own work is timed.
void RunCallback(benchmark::State& state, bool running) {
    TNewThreadManager manager;
    TTaktolinoPortaudioThread thread(manager, &AudioStreamCallback, true);
    PortAudioThread.store(&thread);
    // The reset comes first, as it would otherwise undo the values set after it.
    ResetMetronomeState();
    Set(BPM, 250);
    Set(BeatsPerBar, 4);
    Set(MetronomeRunning, running);
    FrameCounter.store(0);
    // Two samples for each frame, one per channel.
    std::vector<int16_t> buffer(EngineFramesPerBuffer * 2);
    for (auto _ : state) {
        AudioStreamCallback(nullptr, buffer.data(), EngineFramesPerBuffer, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The thread object is local, so the global pointer is cleared before it goes out of scope.
    PortAudioThread.store(nullptr);
    ResetMetronomeState();
    state.SetLabel("per 512-frame buffer (11.6 ms of audio)");
}

void BM_ProcessBufferRunning(benchmark::State& state) {
    RunCallback(state, true);
}
void BM_ProcessBufferStopped(benchmark::State& state) {
    RunCallback(state, false);
}

} // namespace

BENCHMARK(BM_ProcessBufferRunning);
BENCHMARK(BM_ProcessBufferStopped);
BENCHMARK_MAIN();
