/*
 * Forces a practice configuration into its ranges and tells whether a routine is on, which the
 * sequencer asks at a session's start to decide whether to begin at beat 1.
 */
#include "PracticeConfig.h"

#include <algorithm>

namespace rhythm {

bool RoutinesOn(const TRoutineSettings& routines) {
    return routines.CountInBars > 0 || routines.Trainer.Enabled || SilentBarsOn(routines.Gap) ||
           routines.Gap.RandomBeat;
}

TPracticeConfig Normalised(TPracticeConfig config) {
    TRhythmSettings& rhythm = config.Rhythm;
    // The comparison relies on Swing being the last enumerator; one added after it would be reset
    // to None here. The accent, trainer mode and trainer end checks depend on their last
    // enumerators in the same way.
    if (rhythm.Subdivision > TSubdivision::Swing)
        rhythm.Subdivision = TSubdivision::None;
    rhythm.SwingPercent = std::clamp(rhythm.SwingPercent, MinSwing, MaxSwing);
    for (TAccentPattern& pattern : rhythm.Accents.ByMetre)
        for (TBeatAccent& accent : pattern)
            if (accent > TBeatAccent::Silent)
                accent = TBeatAccent::Normal;
    if (static_cast<int>(rhythm.Sound) >= SoundSetCount)
        rhythm.Sound = TSoundSet::Classic;
    rhythm.MasterLevel = std::min<uint8_t>(rhythm.MasterLevel, 100);
    for (uint8_t& level : rhythm.Levels)
        level = std::min<uint8_t>(level, 100);
    rhythm.MidiSubNote = std::min<uint8_t>(rhythm.MidiSubNote, MaxMidiValue);
    // The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    rhythm.MidiSubVelocity = std::clamp<uint8_t>(rhythm.MidiSubVelocity, 1, MaxMidiValue);

    TRoutineSettings& routines = config.Routines;
    routines.CountInBars = std::min(routines.CountInBars, MaxCountInBars);
    routines.Trainer = Normalised(routines.Trainer);
    if (routines.Trainer.Mode > TTrainerMode::Ramp)
        routines.Trainer.Mode = TTrainerMode::Steps;
    if (routines.Trainer.AtGoal > TTrainerEnd::Stop)
        routines.Trainer.AtGoal = TTrainerEnd::Hold;
    routines.Gap.PlayBars = std::min(routines.Gap.PlayBars, MaxGapBars);
    routines.Gap.SilentBars = std::min(routines.Gap.SilentBars, MaxGapBars);
    return config;
}

} // namespace rhythm
