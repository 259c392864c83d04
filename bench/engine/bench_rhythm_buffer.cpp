// Cost of one 512-frame buffer of the rhythm core: the sequencer, the click track and the voice mixer,
// driven on the beat grid as the click player drives them. Plain clicks against sixteenths at 250 BPM
// (a click every 2646 frames) and against every routine at once. Besides the mean, p50 and p99 of the
// single buffers, each timed on its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "BufferTimes.h"
#include "RhythmGrid.h"
#include "engine/ClickSounds.h"
#include "engine/rhythm/PracticeText.h"

using namespace rhythm;

namespace {

enum TSetup { Plain120, Plain250, Sixteenths250, Sixteenths250Wood, Everything250 };

void Configure(rhythmtest::TGridPlayer& player, TSetup setup) {
    player.Bpm = setup == Plain120 ? 120 : 250;
    if (setup == Plain120 || setup == Plain250)
        return;
    player.Config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    if (setup == Sixteenths250)
        return;
    player.Config.Rhythm.Sound = TSoundSet::Wood;
    player.Config.Rhythm.MasterLevel = 80;
    if (setup == Sixteenths250Wood)
        return;
    player.Metre = 7;
    TAccentPattern pattern;
    uint8_t beats = 0;
    ParsePattern("A.N.G.N.G.N.S", pattern, beats);
    player.Config.Rhythm.Accents.Set(7, pattern);
    ParseTrainer("240:250:+1/1:ramp", player.Config.Routines.Trainer);
    player.Config.Routines.Gap = {3, 1, true, 7};
}

void BM_RhythmBuffer(benchmark::State& state, TSetup setup) {
    const engine::TClickSound high("ClickHigh", 512), low("ClickLow", 512);
    const TSoundBank bank({high.Samples(), 512}, {low.Samples(), 512});
    rhythmtest::TGridPlayer player(bank);
    Configure(player, setup);
    player.Beats.reserve(1 << 20);
    std::vector<int16_t> buffer(2 * 512);
    benchengine::TBufferTimes times;
    for (auto _ : state) {
        times.Time([&] { player.Render(buffer.data(), 512); });
        benchmark::DoNotOptimize(buffer.data());
        if (player.Beats.size() + 8 > player.Beats.capacity())
            player.Beats.clear(); // keeps the recording from allocating within the timed loop
    }
    times.Report(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_RhythmBuffer, plain_120bpm, Plain120);
BENCHMARK_CAPTURE(BM_RhythmBuffer, plain_250bpm, Plain250);
BENCHMARK_CAPTURE(BM_RhythmBuffer, sixteenths_250bpm, Sixteenths250);
BENCHMARK_CAPTURE(BM_RhythmBuffer, sixteenths_250bpm_wood, Sixteenths250Wood);
BENCHMARK_CAPTURE(BM_RhythmBuffer, everything_250bpm, Everything250);
BENCHMARK_MAIN();
