/*
 * Computes the trainer's tempo directly from the bar and beat, with no state kept between calls.
 * Unlimited gives the tempo as if there were no goal; TrainerTempo caps it at the goal, and
 * TrainerEndsAt looks back one step or bar to see whether the goal has already sounded.
 */
#include "Trainer.h"

#include <algorithm>
#include <cstdlib>

#include "Rounding.h"
#include "Tempo.h"

namespace rhythm {

namespace {

// Settings that were not normalised must not divide by zero on the audio thread.
uint8_t Every(const TTrainerSettings& s) {
    return std::max<uint8_t>(s.EveryBars, 1);
}

// The trainer's tempo without the goal's limit, in thousandths of a BPM (may pass the goal).
int64_t Unlimited(const TTrainerSettings& s, uint32_t bar, uint8_t beat, uint8_t beats) {
    const int64_t start = int64_t{s.StartBpm} * 1000;
    if (s.Mode == TTrainerMode::Steps)
        return start + int64_t{s.Step} * 1000 * (bar / Every(s));
    const int64_t beatsDone = int64_t{bar} * beats + std::min(beat, beats);
    // From 80 BPM, step 4 every 4 bars, bar 1, beat 2 of 4: 6 beats done, 4000 × 6 / 16 = 1500, so
    // 81.5 BPM.
    return start + RoundHalfEven(int64_t{s.Step} * 1000 * beatsDone, int64_t{beats} * Every(s));
}

bool AtOrPastGoal(const TTrainerSettings& s, int64_t tempoMilli) {
    const int64_t goal = int64_t{s.GoalBpm} * 1000;
    return s.GoalBpm >= s.StartBpm ? tempoMilli >= goal : tempoMilli <= goal;
}

} // namespace

TTrainerSettings Normalised(TTrainerSettings s) {
    s.StartBpm = std::clamp(s.StartBpm, MinBpm, MaxBpm);
    s.GoalBpm = std::clamp(s.GoalBpm, MinBpm, MaxBpm);
    const int magnitude = std::clamp(std::abs(int{s.Step}), 1, int{MaxTrainerStep});
    // The sign given is discarded and a step of 0 becomes 1, so the tempo moves towards the goal.
    s.Step = static_cast<int8_t>(s.GoalBpm >= s.StartBpm ? magnitude : -magnitude);
    s.EveryBars = std::clamp<uint8_t>(s.EveryBars, 1, MaxTrainerBars);
    return s;
}

uint32_t TrainerTempo(const TTrainerSettings& s, uint32_t bar, uint8_t beat, uint8_t beats) {
    const int64_t tempo = Unlimited(s, bar, beat, std::max<uint8_t>(beats, 1));
    const int64_t limited = AtOrPastGoal(s, tempo) ? int64_t{s.GoalBpm} * 1000 : tempo;
    return static_cast<uint32_t>(std::clamp<int64_t>(limited, MilliBpm(MinBpm), MilliBpm(MaxBpm)));
}

bool TrainerEndsAt(const TTrainerSettings& s, uint32_t bar) {
    if (s.AtGoal != TTrainerEnd::Stop)
        return false;
    // From 80 to 120 by 4 every 4 bars, the goal starts at bar 40 and the session ends at bar 44.
    if (s.Mode == TTrainerMode::Steps)
        return bar % Every(s) == 0 && bar >= Every(s) && AtOrPastGoal(s, Unlimited(s, bar - Every(s), 0, 1));
    return bar >= 1 && AtOrPastGoal(s, Unlimited(s, bar - 1, 0, 1));
}

} // namespace rhythm
