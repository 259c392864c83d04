#pragma once

#include <cstdint>

namespace rhythm {

// Steps: the tempo jumps by the step every N bars. Ramp: the tempo glides beat by beat so that it
// moves by the step over every N bars; at every N-th bar line it equals the steps' tempo.
enum class TTrainerMode : uint8_t { Steps, Ramp };

// At the goal the trainer holds the goal tempo, or ends the session once the goal has sounded for one
// whole step (steps: N bars; ramp: one bar).
enum class TTrainerEnd : uint8_t { Hold, Stop };

struct TTrainerSettings {
    bool Enabled = false;
    TTrainerMode Mode = TTrainerMode::Steps;
    uint16_t StartBpm = 80;
    uint16_t GoalBpm = 120;
    int8_t Step = 4; // BPM per step; its sign follows the goal (a step towards a slower goal is negative)
    uint8_t EveryBars = 4;
    TTrainerEnd AtGoal = TTrainerEnd::Hold;

    bool operator==(const TTrainerSettings&) const = default;
};

constexpr int8_t MaxTrainerStep = 50;
constexpr uint8_t MaxTrainerBars = 64;

// The settings within their ranges: tempi 25..250, step 1..50 BPM pointing from start to goal, 1..64
// bars. Threads: any.
TTrainerSettings Normalised(TTrainerSettings settings);

// The tempo in thousandths of a BPM of beat `beat` (0-based) of trainer bar `bar` (0-based, counted
// from the first bar the trainer plays) in a bar of `beats` beats, never past the goal. Threads: any.
uint32_t TrainerTempo(const TTrainerSettings& settings, uint32_t bar, uint8_t beat, uint8_t beats);

// True when the session ends at the bar line that begins trainer bar `bar` (AtGoal = Stop only).
bool TrainerEndsAt(const TTrainerSettings& settings, uint32_t bar);

} // namespace rhythm
