// The tempo trainer: steps every N bars or a ramp, up or down to a goal, then hold or stop; the tempo
// changes at the bar line with every gap of a bar at that bar's tempo.
#include <gtest/gtest.h>

#include <cctype>

#include "RhythmGrid.h"
#include "engine/rhythm/PracticeText.h"
#include "engine/rhythm/Tempo.h"
#include "engine/rhythm/Trainer.h"

using namespace rhythm;
using rhythmtest::TBeatRun;

namespace {

TTrainerSettings Trainer(std::string_view text) {
    TTrainerSettings trainer;
    EXPECT_TRUE(ParseTrainer(text, trainer)) << text;
    return trainer;
}

// Tempo in thousandths of a BPM of each beat of the first `bars` bars.
std::vector<uint32_t> BeatTempi(const TTrainerSettings& trainer, uint32_t bars, uint8_t beats) {
    std::vector<uint32_t> tempi;
    for (uint32_t bar = 0; bar < bars; ++bar)
        for (uint8_t beat = 0; beat < beats; ++beat)
            tempi.push_back(TrainerTempo(trainer, bar, beat, beats));
    return tempi;
}

} // namespace

struct TempoCase {
    const char* what;
    const char* trainer;
    uint8_t beats;
    uint32_t bars;
    std::vector<uint32_t> tempi; // per beat, thousandths of a BPM
};

class TrainerTempi : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TrainerTempi, FollowTheStepsOrTheRampUpToTheGoal) {
    const TempoCase& c = GetParam();
    EXPECT_EQ(BeatTempi(Trainer(c.trainer), c.bars, c.beats), c.tempi);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainerTempi,
    ::testing::Values(
        TempoCase{"stepsEveryBar",
                  "100:108:+4/1",
                  2,
                  4,
                  {100000, 100000, 104000, 104000, 108000, 108000, 108000, 108000}},
        TempoCase{"stepsEveryTwoBars", "60:70:+5/2", 1, 6, {60000, 60000, 65000, 65000, 70000, 70000}},
        // The last step is cut to the goal: 116, 120, then 122 rather than 124.
        TempoCase{"partialLastStep", "116:122:+4/1", 1, 4, {116000, 120000, 122000, 122000}},
        TempoCase{"downwards", "120:111:-3/1", 1, 5, {120000, 117000, 114000, 111000, 111000}},
        TempoCase{"unsignedStepTowardsASlowerGoal", "120:111:3/1", 1, 4, {120000, 117000, 114000, 111000}},
        // The ramp glides by step / (beats × N) per beat: 4 BPM over one bar of 4 is 1 BPM a beat.
        TempoCase{"rampEveryBar",
                  "100:106:+4/1:ramp",
                  4,
                  2,
                  {100000, 101000, 102000, 103000, 104000, 105000, 106000, 106000}},
        // 5 BPM over 2 bars of 3: 0.8333 BPM a beat, rounded to thousandths half to even.
        TempoCase{
            "rampOverTwoBars", "133:150:+5/2:ramp", 3, 2, {133000, 133833, 134667, 135500, 136333, 137167}},
        TempoCase{"rampDownToTheBottom", "27:25:-1/1:ramp", 2, 3, {27000, 26500, 26000, 25500, 25000, 25000}},
        TempoCase{
            "rampUpToTheTop", "249:250:+1/1:ramp", 3, 2, {249000, 249333, 249667, 250000, 250000, 250000}},
        TempoCase{"startAtTheGoal", "173:173:+4/1", 2, 2, {173000, 173000, 173000, 173000}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Trainer, AtTheRampsBarLinesItsTempoIsTheSteps) {
    for (const char* text : {"60:100:+3/1", "100:80:-4/2", "133:173:+7/3"}) {
        SCOPED_TRACE(text);
        const TTrainerSettings steps = Trainer(text);
        TTrainerSettings ramp = steps;
        ramp.Mode = TTrainerMode::Ramp;
        for (uint32_t block = 0; block < 12; ++block) {
            const uint32_t bar = block * steps.EveryBars;
            EXPECT_EQ(TrainerTempo(ramp, bar, 0, 5), TrainerTempo(steps, bar, 0, 5)) << "bar " << bar;
        }
    }
}

struct EndCase {
    const char* trainer;
    std::vector<uint32_t> endsAt; // bars below 40 at which the session ends
};

class TrainerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TrainerEnd, StopsOnceTheGoalHasSoundedForAWholeStep) {
    const TTrainerSettings trainer = Trainer(GetParam().trainer);
    std::vector<uint32_t> endsAt;
    for (uint32_t bar = 0; bar < 40; ++bar)
        if (TrainerEndsAt(trainer, bar))
            endsAt.push_back(bar);
    EXPECT_EQ(endsAt.empty() ? std::vector<uint32_t>{} : std::vector<uint32_t>{endsAt.front()},
              GetParam().endsAt);
}

INSTANTIATE_TEST_SUITE_P(Table, TrainerEnd,
                         ::testing::Values(EndCase{"100:108:+4/1:stop", {3}}, // 100 104 108 | end
                                           EndCase{"100:108:+4/2:stop", {6}}, // 100 100 104 104 108 108 | end
                                           EndCase{"100:110:+4/1:stop", {4}}, // 100 104 108 110 | end
                                           EndCase{"120:100:-10/1:stop", {3}},     // 120 110 100 | end
                                           EndCase{"100:108:+4/1:ramp:stop", {3}}, // bar 2 starts at 108
                                           EndCase{"90:90:+4/3:stop", {3}},        // the goal from the start
                                           EndCase{"100:108:+4/1", {}}));          // hold

TEST(Trainer, NormalisingKeepsEveryValueInRangeAndTheStepTowardsTheGoal) {
    TTrainerSettings wild;
    wild.StartBpm = 10;
    wild.GoalBpm = 900;
    wild.Step = -90;
    wild.EveryBars = 0;
    const TTrainerSettings n = Normalised(wild);
    EXPECT_EQ(n.StartBpm, MinBpm);
    EXPECT_EQ(n.GoalBpm, MaxBpm);
    EXPECT_EQ(n.Step, MaxTrainerStep);
    EXPECT_EQ(n.EveryBars, 1);
    wild.StartBpm = 200;
    wild.GoalBpm = 100;
    wild.Step = 3;
    EXPECT_EQ(Normalised(wild).Step, -3);
    // Settings that were never normalised must not divide by zero or leave the tempo range.
    wild.StartBpm = 0;
    wild.GoalBpm = 0;
    wild.EveryBars = 0;
    EXPECT_EQ(TrainerTempo(wild, 5, 0, 4), MilliBpm(MinBpm));
    EXPECT_FALSE(TrainerEndsAt(wild, 5));
}

// The trainer on the beat grid: every gap leads into its beat at that beat's tempo, so each bar's
// gaps are exact at the bar's tempo and the first click of a new bar comes one new beat after the
// old bar's last click.
struct GridCase {
    const char* what;
    const char* trainer;
    uint8_t metre;
    uint8_t countIn;
    std::vector<uint16_t> barTempi; // whole BPM of each bar played (the count-in's bars first)
};

class TrainerOnTheGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(TrainerOnTheGrid, EveryGapIsExactAtItsBarsTempo) {
    const GridCase& c = GetParam();
    TBeatRun run;
    run.Metre = c.metre;
    run.Config.Routines.Trainer = Trainer(c.trainer);
    run.Config.Routines.CountInBars = c.countIn;
    run.Play(static_cast<int>(c.barTempi.size() * c.metre));
    ASSERT_EQ(run.Beats.size(), c.barTempi.size() * c.metre);
    uint16_t previous = 0;
    for (std::size_t i = 0; i < run.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        const uint16_t bpm = c.barTempi[i / c.metre];
        const TBeatPlan& plan = run.Beats[i].Plan;
        EXPECT_EQ(plan.Bpm, bpm);
        EXPECT_EQ(plan.TempoChanged, bpm != previous) << "the window hears of each new tempo once";
        previous = bpm;
        if (i > 0) {
            EXPECT_EQ(run.Beats[i].Start - run.Beats[i - 1].Start, FramesPerBeatAt(MilliBpm(bpm)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainerOnTheGrid,
    ::testing::Values(
        // The case: 100 to 108 by +4 every bar in 4/4.
        GridCase{"issueCase", "100:108:+4/1", 4, 0, {100, 104, 108, 108}},
        GridCase{"withCountIn", "100:108:+4/1", 4, 1, {100, 100, 104, 108}},
        GridCase{"twoBarCountInEveryTwoBars", "25:35:+5/2", 3, 2, {25, 25, 25, 25, 30, 30, 35, 35}},
        GridCase{"downToTheTopsNeighbour", "250:244:-3/1", 7, 0, {250, 247, 244, 244}},
        GridCase{"oddTempi", "133:173:+20/1", 5, 0, {133, 153, 173, 173}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TrainerOnTheGrid, ARampsGapsFollowItsBeats) {
    TBeatRun run;
    run.Config.Routines.Trainer = Trainer("100:106:+4/1:ramp");
    run.Play(9);
    const uint32_t tempi[] = {100000, 101000, 102000, 103000, 104000, 105000, 106000, 106000, 106000};
    for (std::size_t i = 1; i < run.Beats.size(); ++i)
        EXPECT_EQ(run.Beats[i].Start - run.Beats[i - 1].Start, FramesPerBeatAt(tempi[i]))
            << "gap into beat " << i;
    EXPECT_EQ(run.Beats[5].Plan.Bpm, 105);
}

TEST(TrainerOnTheGrid, StopEndsTheSessionAtTheBarLineWithoutAMessageAndARestartBeginsAgain) {
    TBeatRun run;
    run.Config.Routines.Trainer = Trainer("100:108:+4/1:stop");
    run.Play(100);
    EXPECT_TRUE(run.Ended);
    ASSERT_EQ(run.Beats.size(), 12u) << "bars at 100, 104, 108";
    const TBeatPlan after = run.Sequencer.Next(run.Config, {run.Due, 4, 120});
    EXPECT_TRUE(after.EndsSession) << "nothing more until the metronome starts again";
    EXPECT_FALSE(after.PostsMessage);
    EXPECT_EQ(after.ClickCount, 0);
    run.Sequencer.Restart();
    run.Ended = false;
    run.Beats.clear();
    run.Play(4);
    ASSERT_EQ(run.Beats.size(), 4u);
    EXPECT_EQ(run.Beats[0].Plan.Bpm, 100);
    EXPECT_EQ(run.Beats[0].Plan.Beat, 1);
}

TEST(TrainerOnTheGrid, TheTrainerSwitchedOffHandsTheTempoBackAtTheBarLine) {
    TBeatRun run;
    run.Bpm = 90;
    run.Config.Routines.Trainer = Trainer("100:120:+4/1");
    run.Play(6);
    run.Config.Routines.Trainer.Enabled = false;
    run.Bpm = 104; // the window kept the tempo control on the trainer's tempo
    run.Play(6);
    EXPECT_EQ(run.Beats[7].Plan.Bpm, 104);
    EXPECT_EQ(run.Beats[8].Plan.Bpm, 104);
    EXPECT_FALSE(run.Beats[8].Plan.TempoChanged);
    EXPECT_TRUE(run.Beats[8].Plan.FollowsUserTempo);
    EXPECT_EQ(run.Beats[8].Start - run.Beats[7].Start, FramesPerBeatAt(MilliBpm(104)));
}

TEST(TrainerOnTheGrid, ATrainerSwitchedOnDuringTheCountInStartsWithTheFirstBar) {
    TBeatRun run;
    run.Bpm = 90;
    run.Config.Routines.CountInBars = 1;
    run.Play(2);
    run.Config.Routines.Trainer = Trainer("120:130:+5/1");
    run.Play(6);
    EXPECT_EQ(run.Beats[3].Plan.CountInBar, 1);
    EXPECT_EQ(run.Beats[3].Start - run.Beats[2].Start, FramesPerBeatAt(MilliBpm(90)));
    EXPECT_EQ(run.Beats[4].Start - run.Beats[3].Start, FramesPerBeatAt(MilliBpm(120)))
        << "the gap into the first bar is the trainer's";
    EXPECT_EQ(run.Beats[4].Plan.CountInBar, 0);
    EXPECT_EQ(run.Beats[4].Plan.Bpm, 120);
    EXPECT_TRUE(run.Beats[4].Plan.TempoChanged);
}
