#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "Accents.h"
#include "SilentBars.h"
#include "SoundSets.h"
#include "Subdivision.h"
#include "Trainer.h"

namespace rhythm {

// What the bar sounds like. A change takes effect with the next beat.
struct TRhythmSettings {
    TSubdivision Subdivision = TSubdivision::None;
    uint8_t SwingPercent = DefaultSwing;
    TAccentPatterns Accents;
    TSoundSet Sound = TSoundSet::Classic;
    uint8_t MasterLevel = 100; // percent
    // Percent per voice, by TVoice: accent, group accent, normal, subdivision, count-in.
    std::array<uint8_t, VoiceCount> Levels{100, 100, 100, 60, 100};
    // The subdivision's click on the MIDI output: its note on channel 10 (a side stick) and velocity.
    uint8_t MidiSubNote = 37;
    uint8_t MidiSubVelocity = 70;

    uint8_t Level(TVoice voice) const { return Levels[static_cast<std::size_t>(voice)]; }
    bool operator==(const TRhythmSettings&) const = default;
};

constexpr uint8_t MaxCountInBars = 2;
constexpr uint8_t MaxMidiValue = 127;

// The practice routines. A start with any of them on begins a fresh bar at beat 1. The trainer and the
// silent bars count bars: a change of them while running starts them afresh at the next bar line. The
// count-in plays only at a start.
struct TRoutineSettings {
    uint8_t CountInBars = 0; // 0, 1 or 2 bars before the first bar, at the count-in voice
    TTrainerSettings Trainer;
    TGapSettings Gap;

    bool operator==(const TRoutineSettings&) const = default;
};

bool RoutinesOn(const TRoutineSettings& routines);

// The whole practice configuration the window hands to the engine paths. With every value at its
// default the metronome sounds exactly as without it.
struct TPracticeConfig {
    TRhythmSettings Rhythm;
    TRoutineSettings Routines;

    bool operator==(const TPracticeConfig&) const = default;
};

static_assert(std::is_trivially_copyable_v<TPracticeConfig>, "handed between threads by plain copies");

// Every value within its range (levels 0..100, swing 50..75, MIDI note 0..127 and velocity 1..127,
// count-in 0..2, the trainer's and the gap's ranges); enumerations outside their values fall back to the
// default. Threads: any.
TPracticeConfig Normalised(TPracticeConfig config);

} // namespace rhythm
