// The per-beat sequencer: the plain metronome unchanged, silent beats, count-in, silent bars, the
// random silent beat, metre changes while running, routine changes and the hand-over between paths.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "RhythmGrid.h"
#include "engine/rhythm/PracticeText.h"
#include "engine/rhythm/Tempo.h"

using namespace rhythm;
using rhythmtest::Pattern;
using rhythmtest::TBeatRun;
using rhythmtest::TPlayedClick;

namespace {

// The beat numbers in playing order, widened to int so that they compare with plain lists and a
// failure prints them as numbers.
std::vector<int> BeatNumbers(const TBeatRun& run) {
    std::vector<int> numbers;
    for (const auto& beat : run.Beats)
        numbers.push_back(beat.Plan.Beat);
    return numbers;
}

} // namespace

// With every practice setting at its default a beat is what the metronome has always played: the due
// beat, one click at its first frame, ClickHigh's voice on beat 1 and ClickLow's on the others, at full
// level, one beat of the tempo control's length, a message for every beat.
using PlainCase = std::tuple<uint8_t /*metre*/, uint16_t /*bpm*/, uint8_t /*first due beat*/>;
class PlainMetronome : public ::testing::TestWithParam<PlainCase> {};

// Plays as many beats as three bars hold and follows them with a count of its own. With metre 3
// and beat 3 due the run is 3, 1, 2, 3 and so on, so a start in mid-bar and the wrap to beat 1 are
// both covered.
TEST_P(PlainMetronome, DefaultsPlayExactlyTodaysBeats) {
    const auto [metre, bpm, firstDue] = GetParam();
    TBeatRun run;
    run.Metre = metre;
    run.Bpm = bpm;
    run.Due = firstDue;
    run.Play(3 * metre);
    ASSERT_EQ(run.Beats.size(), 3u * metre);
    // The expected beat is stepped by the test helper, independently of the sequencer.
    uint8_t due = firstDue;
    for (std::size_t i = 0; i < run.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        const TBeatPlan& plan = run.Beats[i].Plan;
        EXPECT_EQ(plan.Beat, due) << "a start continues with the beat that was due";
        EXPECT_TRUE(plan.PostsMessage);
        EXPECT_FALSE(plan.TempoChanged);
        EXPECT_TRUE(plan.FollowsUserTempo);
        // The plan follows the tempo control, so its length is worked out from the tempo handed
        // in: 22050 frames at 120 BPM.
        EXPECT_EQ(plan.Frames(bpm), FramesPerBeatAt(MilliBpm(bpm)));
        EXPECT_EQ(plan.Sound, TSoundSet::Classic);
        // An assertion that stops the test, because the lines below read the first click.
        ASSERT_EQ(plan.ClickCount, 1);
        EXPECT_EQ(plan.Clicks[0].At, (TBeatFraction{0, 1}));
        EXPECT_EQ(plan.Clicks[0].Voice, due == 1 ? TVoice::Accent : TVoice::Normal);
        EXPECT_EQ(plan.Clicks[0].Gain, UnityGain);
        due = rhythmtest::NextBeat(due, metre);
    }
}

// Five metres, four tempos and two starting beats make 40 cases. At 133 BPM a beat is no whole
// number of frames (2646000 / 133 is about 19894.7), unlike at the other three. Beat 3 exists in
// each of the metres, and is the last one in metre 3.
INSTANTIATE_TEST_SUITE_P(Table, PlainMetronome,
                         ::testing::Combine(::testing::Values<uint8_t>(3, 4, 5, 6, 7),
                                            ::testing::Values<uint16_t>(25, 120, 133, 250),
                                            ::testing::Values<uint8_t>(1, 3)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "beats_" +
                                    std::to_string(std::get<1>(info.param)) + "bpm_due" +
                                    std::to_string(std::get<2>(info.param));
                         });

// Beats 2 and 4 carry S in the pattern. They must still be counted and reported, or the display of
// the beat would stop with the sound.
TEST(Sequencer, SilentBeatsPostTheirMessagesAndSoundNothing) {
    TBeatRun run;
    run.Config.Rhythm.Accents.Set(4, Pattern("G.S.A.S"));
    run.Config.Rhythm.Subdivision = TSubdivision::Triplets;
    run.Play(8);
    EXPECT_EQ(BeatNumbers(run), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    for (const auto& beat : run.Beats) {
        SCOPED_TRACE(int(beat.Plan.Beat));
        EXPECT_TRUE(beat.Plan.PostsMessage);
        const bool silent = beat.Plan.Beat % 2 == 0;
        EXPECT_EQ(beat.Plan.Silence, silent ? TSilence::Pattern : TSilence::None);
        EXPECT_EQ(beat.Plan.ClickCount, silent ? 0 : 3) << "a silent beat silences its subdivisions too";
    }
    // The voice comes from the pattern and not from the place in the bar: beat 1 is marked G and
    // sounds as a group, beat 3 is marked A and sounds as the accent.
    EXPECT_EQ(run.Beats[0].Plan.Clicks[0].Voice, TVoice::Group);
    EXPECT_EQ(run.Beats[2].Plan.Clicks[0].Voice, TVoice::Accent);
}

// The gain is the product of the master level and the voice's level in percent: 80 * 100 = 8000
// for the accent and 80 * 50 = 4000 for the normal click. Two beats of eighths would give four
// clicks; the two subdivisions have level 0 and are left out of the list, not played at gain 0.
TEST(Sequencer, LevelsScaleEachVoiceAndALevelOfZeroLeavesItsClickOut) {
    TBeatRun run;
    run.Config.Rhythm.Subdivision = TSubdivision::Eighths;
    run.Config.Rhythm.MasterLevel = 80;
    run.Config.Rhythm.Levels = {100, 100, 50, 0, 100}; // accent, group, normal, subdivision, count-in
    run.Play(2);
    ASSERT_EQ(run.Clicks.size(), 2u);
    EXPECT_EQ(run.Clicks[0].Voice, TVoice::Accent);
    EXPECT_EQ(run.Clicks[0].Gain, 8000);
    EXPECT_EQ(run.Clicks[1].Voice, TVoice::Normal);
    EXPECT_EQ(run.Clicks[1].Gain, 4000);
}

// The first due beat is a value the start has to ignore: with a routine on, the run begins at beat
// 1 whatever was due.
struct CountInCase {
    uint8_t bars;
    uint8_t metre;
    uint8_t firstDue;
};

class CountIn : public ::testing::TestWithParam<CountInCase> {};

// Walks through the count-in and the three bars after it with one index over the beats. The gap
// routine is on in each case, which shows that its bars are counted from the end of the count-in
// and that a count-in of 0 bars still starts at beat 1.
TEST_P(CountIn, PlaysWholeBarsOfItsOwnVoiceThenThePatternFromBeatOne) {
    const CountInCase& c = GetParam();
    TBeatRun run;
    run.Metre = c.metre;
    run.Due = c.firstDue;
    run.Config.Routines.CountInBars = c.bars;
    run.Config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    run.Config.Routines.Gap = {1, 1, false, 1}; // one bar played, one silent: counted after the count-in
    // Three bars after the count-in, enough for a played, a silent and another played one.
    run.Play((c.bars + 3) * c.metre);

    // With 2 bars of 7 beats, beats 0 to 13 are the count-in and beat 14 is the first of the
    // pattern.
    const std::size_t countIn = std::size_t{c.bars} * c.metre;
    for (std::size_t i = 0; i < run.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        const TBeatPlan& plan = run.Beats[i].Plan;
        EXPECT_EQ(plan.Beat, i % c.metre + 1) << "a start with a routine on begins at beat 1";
        EXPECT_TRUE(plan.PostsMessage);
        if (i < countIn) {
            // Count-in bars are numbered from 1, because 0 stands for being past the count-in. In
            // the case above beat 7 is the first with number 2.
            EXPECT_EQ(plan.CountInBar, i / c.metre + 1);
            ASSERT_EQ(plan.ClickCount, 1) << "no subdivisions in the count-in";
            EXPECT_EQ(plan.Clicks[0].Voice, TVoice::CountIn);
        } else {
            // Pattern bars are numbered from 0, so the odd ones are silent: beat 21 of that case
            // gives (21 - 14) / 7 = 1.
            const std::size_t bar = (i - countIn) / c.metre;
            EXPECT_EQ(plan.CountInBar, 0);
            EXPECT_EQ(plan.Bar, bar);
            EXPECT_EQ(plan.Silence, bar % 2 == 1 ? TSilence::SilentBar : TSilence::None);
            if (bar % 2 == 0) {
                ASSERT_EQ(plan.ClickCount, 4);
                EXPECT_EQ(plan.Clicks[0].Voice, plan.Beat == 1 ? TVoice::Accent : TVoice::Normal);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CountIn,
                         ::testing::Values(CountInCase{1, 4, 1}, CountInCase{2, 4, 1}, CountInCase{1, 3, 3},
                                           CountInCase{2, 7, 5}, CountInCase{0, 5, 4}),
                         [](const auto& info) {
                             return std::to_string(info.param.bars) + "bars_" +
                                    std::to_string(info.param.metre) + "beats_due" +
                                    std::to_string(info.param.firstDue);
                         });

TEST(Sequencer, CountInWithoutRoutinesElseContinuesTheBar) {
    // Count-in 0 and no routine: the due beat 3 is kept, as a plain start keeps it.
    TBeatRun run;
    // The run has four beats to the bar by default, so a start at 3 leaves two beats before the
    // bar line.
    run.Due = 3;
    run.Play(3);
    EXPECT_EQ(BeatNumbers(run), (std::vector<int>{3, 4, 1}));
    // The first beat played opens a bar although its number is 3, so BarStart is not the same as
    // being beat 1.
    EXPECT_TRUE(run.Beats[0].Plan.BarStart);
    EXPECT_EQ(run.Beats[2].Plan.Bar, 1u) << "the partial first bar counts as bar 0";
}

struct GapCase {
    uint8_t played;
    uint8_t silent;
    std::vector<int> silentBars; // of the first 10
};

class SilentBars : public ::testing::TestWithParam<GapCase> {};

// Thirty beats of metre 3 are the ten bars the lists speak of. A silent bar removes the clicks but
// neither the messages nor the counting.
TEST_P(SilentBars, RepeatPlayedThenSilentBarsWhileEveryBeatPostsItsMessage) {
    const GapCase& c = GetParam();
    TBeatRun run;
    run.Metre = 3;
    run.Config.Routines.Gap.PlayBars = c.played;
    run.Config.Routines.Gap.SilentBars = c.silent;
    run.Play(30);
    std::vector<int> silentBars;
    for (const auto& beat : run.Beats) {
        EXPECT_TRUE(beat.Plan.PostsMessage);
        // Looks at beat 1 alone, so that a silent bar enters the list once and not three times.
        if (beat.Plan.Beat == 1 && beat.Plan.Silence == TSilence::SilentBar)
            silentBars.push_back(static_cast<int>(beat.Plan.Bar));
        // Compares two conditions, so it fails both for a silent bar that sounds and for a played
        // bar that does not.
        EXPECT_EQ(beat.Plan.ClickCount == 0, beat.Plan.Silence == TSilence::SilentBar);
    }
    EXPECT_EQ(silentBars, c.silentBars);
    EXPECT_EQ(BeatNumbers(run).back(), 3);
}

// The cycle is as long as both counts together: 2 played and 3 silent repeat after five bars,
// which makes 2, 3, 4 and then 7, 8, 9 silent. With either count at 0 no bar is silent, so 0
// played and 2 silent does not mean silence throughout.
INSTANTIATE_TEST_SUITE_P(Table, SilentBars,
                         ::testing::Values(GapCase{3, 1, {3, 7}}, GapCase{1, 1, {1, 3, 5, 7, 9}},
                                           GapCase{2, 3, {2, 3, 4, 7, 8, 9}}, GapCase{4, 0, {}},
                                           GapCase{0, 2, {}}),
                         [](const auto& info) {
                             return std::to_string(info.param.played) + "played_" +
                                    std::to_string(info.param.silent) + "silent";
                         });

TEST(Sequencer, TheRandomSilentBeatIsOneBeatPerBarNeverTheFirstAndRepeatsWithItsSeed) {
    // Plays 200 bars of five beats with the given seed and returns the number of the silent beat
    // of each bar.
    auto silentBeats = [](uint32_t seed) {
        TBeatRun run;
        run.Metre = 5;
        run.Config.Routines.Gap.RandomBeat = true;
        run.Config.Routines.Gap.Seed = seed;
        run.Play(5 * 200);
        std::vector<int> beats;
        for (std::size_t bar = 0; bar < 200; ++bar) {
            // Zero means that no silent beat has been found yet; it cannot be mistaken for one,
            // since beats are numbered from 1.
            int silent = 0;
            for (std::size_t i = 0; i < 5; ++i) {
                const TBeatPlan& plan = run.Beats[5 * bar + i].Plan;
                EXPECT_TRUE(plan.PostsMessage);
                if (plan.Silence == TSilence::RandomBeat) {
                    EXPECT_EQ(plan.ClickCount, 0);
                    EXPECT_EQ(silent, 0) << "bar " << bar << " has two silent beats";
                    silent = plan.Beat;
                }
            }
            // One comparison for two rules: 0 would mean a bar without a silent beat, 1 a bar that
            // lost its first.
            EXPECT_GE(silent, 2) << "bar " << bar;
            beats.push_back(silent);
        }
        return beats;
    };
    const auto first = silentBeats(12345);
    EXPECT_EQ(silentBeats(12345), first) << "the same seed, the same beats";
    EXPECT_NE(silentBeats(777), first);
    // An even spread over the four beats would give about 50 each in 200 bars. The limit of 20 is
    // loose, to rule out a lopsided choice and not to measure the randomness; with a fixed seed
    // the result is the same on each run.
    std::map<int, int> histogram;
    for (int beat : first)
        ++histogram[beat];
    EXPECT_EQ(histogram.size(), 4u) << "beats 2 to 5 all come up";
    for (const auto& [beat, count] : histogram)
        EXPECT_GT(count, 20) << "beat " << beat << " of 200 bars";
}

// The metronome's rule for a metre changed while running: the due beat stands; a bar shortened while a
// later beat is due sounds that beat (a normal click) and restarts at 1 with the next advance; a bar
// lengthened runs on to its new last beat. Bars are counted at beat 1 only.
struct MetreChangeCase {
    const char* what;
    uint8_t from;
    int beatsBefore; // beats played in the old metre from beat 1
    uint8_t to;
    std::vector<int> beatsAfter;
    std::string soundsAfter; // A accent, N normal, - silent
};

class MetreChange : public ::testing::TestWithParam<MetreChangeCase> {};

// Plays on with the same run after changing its metre, then looks at the beats from the change
// onwards. The gap makes the bar count audible: a bar line counted too early or too late would
// shift the silent bar in the string of sounds.
TEST_P(MetreChange, KeepsTheDueBeatAndCountsBarsAtBeatOne) {
    const MetreChangeCase& c = GetParam();
    TBeatRun run;
    run.Config.Routines.Gap = {1, 1, false, 1}; // bar 0 played, bar 1 silent, bar 2 played
    run.Metre = c.from;
    run.Play(c.beatsBefore);
    run.Metre = c.to;
    run.Play(static_cast<int>(c.beatsAfter.size()));
    std::vector<int> after;
    std::string sounds;
    for (std::size_t i = c.beatsBefore; i < run.Beats.size(); ++i) {
        const TBeatPlan& plan = run.Beats[i].Plan;
        after.push_back(plan.Beat);
        // N stands for any voice other than the accent, which is enough to tell beat 1 from the
        // rest.
        sounds += plan.ClickCount == 0 ? '-' : plan.Clicks[0].Voice == TVoice::Accent ? 'A' : 'N';
    }
    EXPECT_EQ(after, c.beatsAfter);
    EXPECT_EQ(sounds, c.soundsAfter);
    EXPECT_EQ(run.Beats.back().Plan.Bar, 2u) << "two bar lines since the start";
}

// In the lengthened case beat 1 was played in the old metre, so six normal clicks finish bar 0,
// seven dashes are the silent bar 1, and the accent opens bar 2. The two shortened cases give the
// same sounds, since in both one beat is left of bar 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MetreChange,
    ::testing::Values(
        // 7/8 -> 3/4 with beat 6 due: 6 sounds plainly in bar 0, then 1 2 3 are bar 1 (silent), 1 bar 2.
        MetreChangeCase{"shortenedPastTheNewEnd", 7, 5, 3, {6, 1, 2, 3, 1}, "N---A"},
        // 7/8 -> 3/4 with beat 3 due: the bar ends at 3.
        MetreChangeCase{"shortenedAtTheNewEnd", 7, 2, 3, {3, 1, 2, 3, 1}, "N---A"},
        // 3/4 -> 7/8 with beat 2 due: the bar runs on to 7.
        MetreChangeCase{"lengthened", 3, 1, 7, {2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1}, "NNNNNN-------A"}),
    [](const auto& info) { return std::string(info.param.what); });

// Switches the trainer on after beat 2 of bar 1. The bar under way is finished at the old tempo,
// and the routine takes over at the next bar line without disturbing the beat numbers.
TEST(Sequencer, ARoutineChangedWhileRunningStartsAfreshAtTheNextBarLine) {
    TBeatRun run;
    run.Bpm = 120;
    run.Play(6); // bar 0 and half of bar 1
    ASSERT_EQ(run.Beats.back().Plan.Bar, 1u);
    ASSERT_TRUE(ParseTrainer("90:100:+5/1", run.Config.Routines.Trainer));
    run.Play(2); // beats 3 and 4 of bar 1: still the tempo control's
    // This reference is used up before the next Play, which adds beats to the list and may move
    // those already in it.
    const TBeatPlan& last = run.Beats.back().Plan;
    EXPECT_EQ(last.Bpm, 120);
    // A beat lasts until the next one, so the last beat before the bar line already has the new
    // length: 29400 frames for 90 BPM, not the 22050 of its own 120.
    EXPECT_EQ(last.NextTempo, MilliBpm(90)) << "the gap into the new bar is the trainer's";
    EXPECT_FALSE(last.FollowsUserTempo);
    run.Play(8);
    EXPECT_EQ(run.Beats[8].Plan.Bar, 0u) << "the trainer counts its bars from its own start";
    EXPECT_EQ(run.Beats[8].Plan.Bpm, 90);
    EXPECT_TRUE(run.Beats[8].Plan.TempoChanged);
    // Four beats later the trainer has finished its first bar and gone up one step, 90 + 5.
    EXPECT_EQ(run.Beats[12].Plan.Bpm, 95);
    EXPECT_EQ(run.Beats[8].Start - run.Beats[7].Start, FramesPerBeatAt(MilliBpm(90)));
    EXPECT_EQ(run.Beats[7].Start - run.Beats[6].Start, FramesPerBeatAt(MilliBpm(120)));
    EXPECT_EQ(BeatNumbers(run), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

// The gap into a beat has the tempo of the bar that beat belongs to. Gaps into beats 1 to 3 are at
// 100 BPM; the one into beat 4, which opens the next bar, is already at 104. The control's 200
// BPM, which would halve the gap to 13230 frames, must not show.
TEST(Sequencer, TheTrainerOwnsTheTempoWhileItRuns) {
    TBeatRun run;
    ASSERT_TRUE(ParseTrainer("100:120:+4/1", run.Config.Routines.Trainer));
    run.Play(3);
    run.Bpm = 200; // the tempo control moved meanwhile
    run.Play(5);
    for (std::size_t i = 1; i < run.Beats.size(); ++i)
        EXPECT_EQ(run.Beats[i].Start - run.Beats[i - 1].Start, FramesPerBeatAt(MilliBpm(i < 4 ? 100 : 104)))
            << "gap into beat " << i;
}

TEST(Sequencer, TheNextPathGoesOnFromTheHandedOverPosition) {
    // Beats played by one sequencer, and by two that hand the position over after every third beat,
    // as the audio and the timer path do when the output kind changes: the same plans.
    TPracticeConfig config;
    // Count-in, trainer, gap and random beat are on together, so that each has progress to lose if
    // the position handed over were incomplete.
    config.Rhythm.Subdivision = TSubdivision::Swing;
    config.Routines.CountInBars = 1;
    ASSERT_TRUE(ParseTrainer("100:112:+4/1:ramp", config.Routines.Trainer));
    config.Routines.Gap = {2, 1, true, 99};
    TBeatRun one;
    one.Config = config;
    one.Play(40);

    TBeatRun handed;
    handed.Config = config;
    TRhythmSequencer other;
    for (int i = 0; i < 40; ++i) {
        // The idle sequencer takes the position before the swap and then plays on, while the one
        // that was playing keeps a stale position until its next turn. Three beats against a bar
        // of four move the hand-over through the bar: after beats 3, 2, 1 and 4.
        if (i % 3 == 0 && i > 0) {
            other.SetPosition(handed.Sequencer.Position());
            std::swap(other, handed.Sequencer);
        }
        handed.Step();
    }
    ASSERT_EQ(handed.Beats.size(), one.Beats.size());
    for (std::size_t i = 0; i < one.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handed.Beats[i].Start, one.Beats[i].Start);
        EXPECT_EQ(handed.Beats[i].Plan.Beat, one.Beats[i].Plan.Beat);
        EXPECT_EQ(handed.Beats[i].Plan.Silence, one.Beats[i].Plan.Silence);
        EXPECT_EQ(handed.Beats[i].Plan.ClickCount, one.Beats[i].Plan.ClickCount);
        EXPECT_EQ(handed.Beats[i].Plan.Bpm, one.Beats[i].Plan.Bpm);
    }
}

// Runs the same settings in two time units and compares first the plans, then the times. The plans
// have to be equal, as they do not depend on the unit; the times may differ by rounding.
TEST(Sequencer, AudioAndTimerPathsCountAndPlaceTheSameBeats) {
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Triplets;
    config.Rhythm.Accents.Set(7, Pattern("A.N.G.N.G.N.S"));
    config.Routines.CountInBars = 2;
    ASSERT_TRUE(ParseTrainer("173:140:-3/2:ramp:stop", config.Routines.Trainer));
    config.Routines.Gap = {3, 1, true, 4242};
    TBeatRun frames(TBeatRun::Frames), nanos(TBeatRun::Nanoseconds);
    frames.Config = nanos.Config = config;
    frames.Metre = nanos.Metre = 7;
    // An upper limit that is not reached: from 173 to 140 BPM are 11 steps of 3, at two bars a
    // step 22 bars of 7 beats after the count-in.
    frames.Play(1000);
    nanos.Play(1000);
    EXPECT_TRUE(frames.Ended) << "the trainer ends the session at its goal";
    EXPECT_TRUE(nanos.Ended);
    // Both sizes must match before the loops below use one index for two lists.
    ASSERT_EQ(frames.Beats.size(), nanos.Beats.size());
    ASSERT_EQ(frames.Clicks.size(), nanos.Clicks.size());
    for (std::size_t i = 0; i < frames.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        const TBeatPlan& a = frames.Beats[i].Plan;
        const TBeatPlan& b = nanos.Beats[i].Plan;
        EXPECT_EQ(a.Beat, b.Beat);
        EXPECT_EQ(a.Bar, b.Bar);
        EXPECT_EQ(a.CountInBar, b.CountInBar);
        EXPECT_EQ(a.Silence, b.Silence);
        EXPECT_EQ(a.Bpm, b.Bpm);
    }
    // Each beat as long in frames as in nanoseconds, within the rounding of each to a whole unit, and
    // its clicks at the same places within a frame.
    std::size_t click = 0;
    // Ends one beat early, since the length of a beat is taken from the start of the next. The
    // last beat and its clicks are therefore not compared here.
    for (std::size_t i = 0; i + 1 < frames.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t frameLength = frames.Beats[i + 1].Start - frames.Beats[i].Start;
        const int64_t nanoLength = nanos.Beats[i + 1].Start - nanos.Beats[i].Start;
        // A frame at 44100 Hz lasts about 22676 ns, so 11338 is half a frame, and the 1 is for the
        // nanosecond side. Multiplying before dividing keeps the fraction of a frame in the
        // integer result.
        EXPECT_LE(std::abs(frameLength * 1000000000 / 44100 - nanoLength), 11338 + 1);
        // The index runs on across the beats, so a click is compared once, under the beat it falls
        // in. This relies on the clicks being listed in order of time.
        for (; click < frames.Clicks.size() && frames.Clicks[click].At < frames.Beats[i + 1].Start; ++click) {
            EXPECT_EQ(frames.Clicks[click].Voice, nanos.Clicks[click].Voice);
            EXPECT_EQ(frames.Clicks[click].Gain, nanos.Clicks[click].Gain);
            const int64_t frameOffset =
                (frames.Clicks[click].At - frames.Beats[i].Start) * 1000000000 / 44100;
            // Measured from the beat's own start in each unit, so rounding of earlier beats does
            // not enter.
            const int64_t nanoOffset = nanos.Clicks[click].At - nanos.Beats[i].Start;
            EXPECT_LE(std::abs(frameOffset - nanoOffset), 22676) << "click " << click;
        }
    }
}
