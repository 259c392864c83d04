#pragma once

#include <array>
#include <cstdint>

#include "PracticeConfig.h"
#include "SilentBars.h"
#include "Subdivision.h"
#include "VoiceMixer.h"

namespace rhythm {

// What the engine path knows when a beat starts.
struct TBeatInput {
    uint8_t DueBeat = 1;     // the beat the engine has due (CurrentBeat): 1..7, or beyond the bar right
                             // after the metre was shortened
    uint8_t BeatsPerBar = 4; // the metre now
    uint16_t UserBpm = 120;  // the tempo control now
};

// Why a beat sounds nothing: its pattern entry, a silent bar of the gap click, or the random beat.
enum class TSilence : uint8_t { None, Pattern, SilentBar, RandomBeat };

struct TClick {
    TBeatFraction At; // its place in the beat
    TVoice Voice = TVoice::Normal;
    uint16_t Gain = UnityGain; // master volume × the voice's level, fixed at its onset
};

// One beat as both engine paths play it. The audio path measures it in frames, the timer path in
// nanoseconds; the clicks' places are fractions of the beat, so the two agree.
struct TBeatPlan {
    uint8_t Beat = 1;         // the number its beat message carries; the engine advances from it
    bool PostsMessage = true; // every beat posts its message, silent or not, except a session's end
    bool EndsSession = false; // the trainer has finished: nothing sounds, the metronome is to stop
    bool BarStart = false;    // the bar counters moved with this beat (a bar line, or a session's start)
    uint8_t CountInBar = 0;   // 1, 2 while counting in; 0 afterwards
    uint32_t Bar = 0;         // bars since the routines began, counted after the count-in
    TBeatAccent Accent = TBeatAccent::Normal; // the pattern's entry (normal during the count-in)
    TSilence Silence = TSilence::None;
    uint16_t Bpm = 0;          // the beat's own tempo, whole BPM, for the display
    bool TempoChanged = false; // the trainer moved the tempo with this beat: the window follows Bpm
    // The gap from this beat's first frame to the next beat's: the tempo of the next beat (a trainer's
    // new tempo thus starts with the gap before the first click of its bar). When FollowsUserTempo the
    // gap follows the tempo control even while the beat is under way, as the plain metronome does.
    uint32_t NextTempo = 0; // thousandths of a BPM
    bool FollowsUserTempo = true;
    TSoundSet Sound = TSoundSet::Classic;
    uint8_t ClickCount = 0; // 0 for a silent beat
    std::array<TClick, MaxClicksPerBeat> Clicks{};

    // The beat's length with the tempo control at `userBpm`. Threads: any.
    uint32_t Frames(uint16_t userBpm) const;
    int64_t Nanoseconds(uint16_t userBpm) const;
};

// Where a session stands; trivially copyable, so that a path that takes the beat over from the other
// (a change of the output kind while running) goes on from the same bar.
struct TRhythmPosition {
    bool Started = false;
    bool Ended = false;
    uint8_t CountInBars = 0; // of this session
    uint8_t CountInLeft = 0; // count-in bars not yet finished, the current one included
    uint32_t Bar = 0;
    uint16_t LastTrainerBpm = 0;
    uint8_t SilentBeat = 0; // the random silent beat of the current bar; 0 none
    TRandomBeats Random;
    TRoutineSettings Routines; // in force since the last bar line

    bool operator==(const TRhythmPosition&) const = default;
};

// Turns the practice configuration into beats, one call per beat, for the audio path and the timer
// path alike. Settings of the bar (subdivision, accents, sound, levels) are read at each beat, so a
// change takes effect with the next beat and never within one; the routines are taken at bar lines.
//
// Beat numbers are the engine's: the plan keeps the due beat, so the metronome's bar counting holds (a bar
// shortened while a later beat is due restarts at 1 with the next advance; that late beat sounds as a
// normal click and moves no bar counter). Only a session with a routine on begins with beat 1.
//
// Nothing is allocated and nothing waits. Threads: the engine path that has the beat.
class TRhythmSequencer {
public:
    // The metronome starts: the next beat begins a session (count-in, routines from their start).
    void Restart() { position_ = {}; }

    // The plan of the beat that starts now.
    TBeatPlan Next(const TPracticeConfig& config, const TBeatInput& input);

    const TRhythmPosition& Position() const { return position_; }
    void SetPosition(const TRhythmPosition& position) { position_ = position; }

private:
    void BeginSession(const TRoutineSettings& routines);
    void TakeRoutines(const TRoutineSettings& routines);
    uint32_t NextBarTempo(const TPracticeConfig& config, uint8_t beats, uint16_t userBpm) const;
    void SetTempo(TBeatPlan& plan, const TPracticeConfig& config, const TBeatInput& input, uint8_t beat,
                  bool countingIn);
    void SetClicks(TBeatPlan& plan, const TRhythmSettings& rhythm, uint8_t beats, uint8_t beat,
                   bool countingIn);

    TRhythmPosition position_;
};

} // namespace rhythm
