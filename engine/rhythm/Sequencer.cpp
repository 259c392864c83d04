/*
 * Plans one beat per call of Next, advancing the session's position as it goes. Next first settles
 * where the beat stands (session start, bar line, count-in, trainer's end); SetTempo and SetClicks
 * then read that position, so they must run after it. NextBarTempo predicts what Next will do at
 * the coming bar line, so the rules for count-in and restarts must stay the same in both.
 */
#include "Sequencer.h"

#include <algorithm>

#include "Tempo.h"

namespace rhythm {

namespace {

uint32_t UserTempo(uint16_t userBpm) {
    return MilliBpm(std::clamp(userBpm, MinBpm, MaxBpm));
}

TVoice VoiceOf(TBeatAccent accent) {
    switch (accent) {
    case TBeatAccent::Accent:
        return TVoice::Accent;
    case TBeatAccent::Group:
        return TVoice::Group;
    case TBeatAccent::Normal:
    case TBeatAccent::Silent:
        // SetClicks returns before asking for a voice when the accent is Silent, so that case only
        // completes the switch.
        break;
    }
    return TVoice::Normal;
}

// A change of the counting routines restarts them; the count-in alone only matters at a start.
bool SameCounting(const TRoutineSettings& a, const TRoutineSettings& b) {
    return a.Trainer == b.Trainer && a.Gap == b.Gap;
}

} // namespace

uint32_t TBeatPlan::Frames(uint16_t userBpm) const {
    return FramesPerBeatAt(FollowsUserTempo ? UserTempo(userBpm) : NextTempo);
}

int64_t TBeatPlan::Nanoseconds(uint16_t userBpm) const {
    return NanosecondsPerBeatAt(FollowsUserTempo ? UserTempo(userBpm) : NextTempo);
}

void TRhythmSequencer::BeginSession(const TRoutineSettings& routines) {
    position_ = {};
    position_.Started = true;
    position_.CountInBars = position_.CountInLeft = std::min(routines.CountInBars, MaxCountInBars);
    TakeRoutines(routines);
}

void TRhythmSequencer::TakeRoutines(const TRoutineSettings& routines) {
    position_.Routines = routines;
    // Bar restarts at 0 and the random beats start again from the seed, while the count-in fields
    // stay as they are.
    position_.Bar = 0;
    position_.Random = TRandomBeats(routines.Gap.Seed);
}

// The tempo of the next bar's first beat, under the routines that will be in force at its bar line.
uint32_t TRhythmSequencer::NextBarTempo(const TPracticeConfig& config, uint8_t beats,
                                        uint16_t userBpm) const {
    const TRhythmPosition& p = position_;
    // With more than one count-in bar left, the next bar is still count-in and keeps the routines
    // already taken, at the trainer's opening tempo if it is on.
    if (p.CountInLeft > 1)
        return p.Routines.Trainer.Enabled ? TrainerTempo(p.Routines.Trainer, 0, 0, beats)
                                          : UserTempo(userBpm);
    // The routines change at this bar line when they differ; the count-in's last bar hands over too.
    const bool restarts = !SameCounting(config.Routines, p.Routines);
    const TTrainerSettings& trainer = restarts ? config.Routines.Trainer : p.Routines.Trainer;
    if (!trainer.Enabled)
        return UserTempo(userBpm);
    // The first bar after the count-in is bar 0, as is the first after a restart. Otherwise Next
    // will have moved Bar on by one.
    const uint32_t bar = restarts || p.CountInLeft == 1 ? 0 : p.Bar + 1;
    return TrainerTempo(trainer, bar, 0, beats);
}

void TRhythmSequencer::SetTempo(TBeatPlan& plan, const TPracticeConfig& config, const TBeatInput& input,
                                uint8_t beat, bool countingIn) {
    TRhythmPosition& p = position_;
    const uint8_t beats = std::max<uint8_t>(input.BeatsPerBar, 1);
    const TTrainerSettings& trainer = p.Routines.Trainer;
    const bool lastOfBar = beat >= beats;
    // A due beat beyond a shortened bar is held to the last index: beat 6 in a bar of 4 gives 3,
    // and counts as the last of the bar.
    const uint8_t index = static_cast<uint8_t>(std::min(beat, beats) - 1);
    uint32_t tempo = UserTempo(input.UserBpm);
    if (trainer.Enabled)
        tempo = countingIn ? TrainerTempo(trainer, 0, 0, beats) : TrainerTempo(trainer, p.Bar, index, beats);
    if (lastOfBar)
        plan.NextTempo = NextBarTempo(config, beats, input.UserBpm);
    else if (trainer.Enabled && !countingIn)
        plan.NextTempo = TrainerTempo(trainer, p.Bar, static_cast<uint8_t>(index + 1), beats);
    else
        plan.NextTempo = tempo;
    // Within the beat the tempo control counts only where the trainer does not set the tempo.
    plan.FollowsUserTempo = !trainer.Enabled && !(lastOfBar && plan.NextTempo != UserTempo(input.UserBpm));
    plan.Bpm = WholeBpm(tempo);
    plan.TempoChanged = trainer.Enabled && plan.Bpm != p.LastTrainerBpm;
    // Zero while the trainer is off, so the first beat after it comes on reports a tempo change.
    p.LastTrainerBpm = trainer.Enabled ? plan.Bpm : 0;
}

void TRhythmSequencer::SetClicks(TBeatPlan& plan, const TRhythmSettings& rhythm, uint8_t beats, uint8_t beat,
                                 bool countingIn) {
    const TRhythmPosition& p = position_;
    plan.Sound = rhythm.Sound;
    auto add = [&](TBeatFraction at, TVoice voice) {
        const uint16_t gain = GainOf(rhythm.MasterLevel, rhythm.Level(voice));
        // A muted voice takes no slot, so ClickCount can be 0 although Silence is None.
        if (gain > 0)
            plan.Clicks[plan.ClickCount++] = {at, voice, gain};
    };
    if (countingIn) {
        // Counts up while CountInLeft counts down: of 2 bars, 2 left gives 1 and 1 left gives 2.
        plan.CountInBar = static_cast<uint8_t>(p.CountInBars - p.CountInLeft + 1);
        add({0, 1}, TVoice::CountIn);
        return;
    }
    plan.Accent = AccentOf(rhythm.Accents, beats, beat);
    if (plan.Accent == TBeatAccent::Silent)
        plan.Silence = TSilence::Pattern;
    else if (IsSilentBar(p.Routines.Gap, p.Bar))
        plan.Silence = TSilence::SilentBar;
    else if (beat == p.SilentBeat)
        plan.Silence = TSilence::RandomBeat;
    if (plan.Silence != TSilence::None)
        return;
    TClickPositions positions;
    const uint8_t clicks = ClickPositions(rhythm.Subdivision, rhythm.SwingPercent, positions);
    add(positions[0], VoiceOf(plan.Accent));
    for (uint8_t k = 1; k < clicks; ++k)
        add(positions[k], TVoice::Subdivision);
}

TBeatPlan TRhythmSequencer::Next(const TPracticeConfig& config, const TBeatInput& input) {
    TRhythmPosition& p = position_;
    TBeatPlan plan;
    plan.Beat = input.DueBeat;
    // Ended stays set, so further calls return the same ending plan until Restart or SetPosition
    // replaces the position.
    if (p.Ended) {
        plan.PostsMessage = false;
        plan.EndsSession = true;
        return plan;
    }
    const bool first = !p.Started;
    if (first) {
        BeginSession(config.Routines);
        if (RoutinesOn(p.Routines))
            plan.Beat = 1;
    }
    plan.BarStart = first || plan.Beat == 1;
    if (plan.BarStart && !first) {
        // Either the count-in or Bar moves, never both. The bar line that finishes the count-in
        // leaves Bar at 0, so the first real bar is bar 0.
        if (p.CountInLeft > 0)
            --p.CountInLeft;
        else
            ++p.Bar;
        // Runs after the counters move, because TakeRoutines sets Bar back to 0. Changes made
        // during the count-in wait here until it is over.
        if (p.CountInLeft == 0 && !SameCounting(config.Routines, p.Routines))
            TakeRoutines(config.Routines);
    }
    const bool countingIn = p.CountInLeft > 0;
    const uint8_t beats = std::max<uint8_t>(input.BeatsPerBar, 1);
    if (plan.BarStart && !countingIn) {
        if (p.Routines.Trainer.Enabled && TrainerEndsAt(p.Routines.Trainer, p.Bar)) {
            p.Ended = true;
            plan.PostsMessage = false;
            plan.EndsSession = true;
            return plan;
        }
        // Picked once per bar and kept in the position, so the later beats of the bar compare
        // against the same choice.
        p.SilentBeat = p.Routines.Gap.RandomBeat ? p.Random.Pick(beats) : 0;
    }
    plan.Bar = p.Bar;
    SetTempo(plan, config, input, plan.Beat, countingIn);
    SetClicks(plan, config.Rhythm, beats, plan.Beat, countingIn);
    return plan;
}

} // namespace rhythm
