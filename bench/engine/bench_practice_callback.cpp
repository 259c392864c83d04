// Cost of one stream buffer through the program's stream callback with the practice configuration
// wired in: the plain click against sixteenths at 250 BPM and against every routine at once. Besides
// the mean, p50 and p99 of the single buffers, each timed on its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "BufferTimes.h"
#include "engine/MetronomeState.h"
#include "engine/Practice.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/rhythm/PracticeText.h"

using namespace engine;

namespace {

enum TSetup { Plain, Sixteenths, SixteenthsWood, Everything };

rhythm::TPracticeConfig ConfigOf(TSetup setup) {
    rhythm::TPracticeConfig config;
    if (setup == Plain)
        return config;
    config.Rhythm.Subdivision = rhythm::TSubdivision::Sixteenths;
    if (setup == Sixteenths)
        return config;
    config.Rhythm.Sound = rhythm::TSoundSet::Wood;
    config.Rhythm.MasterLevel = 80;
    if (setup == SixteenthsWood)
        return config;
    rhythm::TAccentPattern pattern;
    uint8_t beats = 0;
    rhythm::ParsePattern("A.N.G.N.G.N.S", pattern, beats);
    config.Rhythm.Accents.Set(7, pattern);
    rhythm::ParseTrainer("240:250:+1/1:ramp", config.Routines.Trainer);
    config.Routines.Gap = {3, 1, true, 7};
    return config;
}

void BM_PracticeCallback(benchmark::State& state, TSetup setup) {
    TNewThreadManager manager;
    TTaktolinoPortaudioThread thread(manager, &AudioStreamCallback, true);
    PortAudioThread.store(&thread);
    ResetMetronomeState();
    Practice.Publish(ConfigOf(setup));
    Set(BPM, 250);
    Set(BeatsPerBar, setup == Everything ? 7 : 4);
    Set(MetronomeRunning, true);
    FrameCounter.store(0);
    std::vector<int16_t> buffer(EngineFramesPerBuffer * 2);
    benchengine::TBufferTimes times;
    for (auto _ : state) {
        times.Time(
            [&] { AudioStreamCallback(nullptr, buffer.data(), EngineFramesPerBuffer, nullptr, 0, nullptr); });
        benchmark::DoNotOptimize(buffer.data());
    }
    times.Report(state);
    PortAudioThread.store(nullptr);
    Practice.Publish({});
    ResetMetronomeState();
}

} // namespace

BENCHMARK_CAPTURE(BM_PracticeCallback, plain_250bpm, Plain);
BENCHMARK_CAPTURE(BM_PracticeCallback, sixteenths_250bpm, Sixteenths);
BENCHMARK_CAPTURE(BM_PracticeCallback, sixteenths_250bpm_wood, SixteenthsWood);
BENCHMARK_CAPTURE(BM_PracticeCallback, everything_250bpm, Everything);
BENCHMARK_MAIN();
