// Where the clicks of a beat fall: subdivisions and swing, at the edges of the tempo range and at odd
// tempi, in every metre.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "RhythmGrid.h"
#include "engine/BeatSchedule.h"
#include "engine/ClickPlayer.h"
#include "engine/rhythm/Subdivision.h"
#include "engine/rhythm/Tempo.h"

using namespace rhythm;
using rhythmtest::TBeatRun;

namespace {

// Clicks per beat and the fraction of the beat each lies at, worked out in floating point (rounding
// to nearest, halves to even) rather than the sequencer's integers.
std::vector<int64_t> ExpectedOffsets(TSubdivision subdivision, uint8_t swing, int64_t length) {
    // Beat lengths here stay near 100000 frames, so the double holds them exactly, and halves and
    // quarters of them too; a tie at .5 is therefore seen as a real tie.
    const double l = static_cast<double>(length);
    switch (subdivision) {
    case TSubdivision::None:
        return {0};
    case TSubdivision::Swing:
        // Multiplying before dividing keeps the product a whole number, so the only inexact step
        // is the division. For 19895 frames at 67 %: 1332965 / 100 = 13329.65, which gives 13330.
        return {0, static_cast<int64_t>(std::nearbyint(l * swing / 100.0))};
    case TSubdivision::Eighths:
        return {0, static_cast<int64_t>(std::nearbyint(l / 2))};
    case TSubdivision::Triplets:
        // Each third is rounded from the full length, not built up from the first rounded one:
        // 19895 frames give 6632 and 13263, whereas doubling 6632 would give 13264.
        return {0, static_cast<int64_t>(std::nearbyint(l / 3)),
                static_cast<int64_t>(std::nearbyint(2 * l / 3))};
    // Leaves the switch for the return below it, so the function ends in a return even though
    // there is no default case.
    case TSubdivision::Sixteenths:
        break;
    }
    return {0, static_cast<int64_t>(std::nearbyint(l / 4)), static_cast<int64_t>(std::nearbyint(l / 2)),
            static_cast<int64_t>(std::nearbyint(3 * l / 4))};
}

} // namespace

using SubdivisionCase = std::tuple<TSubdivision, uint8_t /*metre*/, uint16_t /*bpm*/>;

class SubdivisionGrid : public ::testing::TestWithParam<SubdivisionCase> {};

// Plays two bars through the sequencer and compares every click with the floating-point model
// above. The beat starts are checked against multiples of one rounded beat length, so an error of
// a single frame in a beat shows up in that beat and is not hidden by later ones.
TEST_P(SubdivisionGrid, ClicksLieAtTheirFractionAndTheBarKeepsItsLength) {
    const auto [subdivision, metre, bpm] = GetParam();
    TBeatRun run;
    run.Config.Rhythm.Subdivision = subdivision;
    // Set for every subdivision, though ExpectedOffsets reads it only for Swing; the other cases
    // thereby also show that a swing setting does not move their clicks.
    run.Config.Rhythm.SwingPercent = 67;
    run.Metre = metre;
    run.Bpm = bpm;
    // Two bars, so that the bar line between them is crossed and the accent and the beat number
    // have to come round again.
    run.Play(2 * metre);

    // llround takes halves away from zero while the sequencer takes them to even, so the two agree
    // only as long as no listed tempo gives a half. A tempo added to the suite must be checked for
    // this; 29 BPM, for instance, gives 91241.38.
    const int64_t beatFrames = std::llround(44100.0 * 60 / bpm); // none of these tempi lands on a half
    // Fatal on purpose: the checks below take the beat count for granted.
    ASSERT_EQ(run.Beats.size(), 2u * metre);
    for (std::size_t i = 0; i < run.Beats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.Beats[i].Start, static_cast<int64_t>(i) * beatFrames)
            << "a bar stays metre × beat long";
        EXPECT_EQ(run.Beats[i].Plan.Beat, i % metre + 1);
        const auto clicks = run.ClicksOf(i);
        const auto offsets = ExpectedOffsets(subdivision, 67, beatFrames);
        // Also fatal, since the loop below indexes offsets by the click's number and would read
        // past its end if there were extra clicks.
        ASSERT_EQ(clicks.size(), offsets.size());
        for (std::size_t k = 0; k < clicks.size(); ++k) {
            EXPECT_EQ(clicks[k].At - run.Beats[i].Start, offsets[k]) << "click " << k;
            // Only the click on the beat itself can be an accent. In a bar of 3, beats 0 and 3 are
            // accented, 1, 2, 4 and 5 are normal, and every click with k above 0 is a subdivision
            // whatever its beat.
            const TVoice voice = k > 0            ? TVoice::Subdivision
                                 : i % metre == 0 ? TVoice::Accent
                                                  : TVoice::Normal;
            EXPECT_EQ(clicks[k].Voice, voice) << "click " << k;
            EXPECT_EQ(clicks[k].Gain, k > 0 ? 6000 : 10000) << "default levels: 100 %, subdivisions 60 %";
        }
    }
    // The clock ends one full beat after the last beat's start, so the length of the final beat is
    // covered as well, which the start positions alone would leave open.
    EXPECT_EQ(run.Now, 2 * metre * beatFrames);
}

// Five subdivisions, five metres and five tempi combine to 125 cases.
INSTANTIATE_TEST_SUITE_P(EveryMetreAndTempo, SubdivisionGrid,
                         ::testing::Combine(::testing::Values(TSubdivision::None, TSubdivision::Eighths,
                                                              TSubdivision::Triplets,
                                                              TSubdivision::Sixteenths, TSubdivision::Swing),
                                            ::testing::Values<uint8_t>(3, 4, 5, 6, 7),
                                            ::testing::Values<uint16_t>(25, 29, 133, 173, 250)),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. The metre is a uint8_t, but to_string promotes it to
                             // int, so it prints as a digit and not as a character.
                             return std::string(SubdivisionKey(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "beats_" +
                                    std::to_string(std::get<2>(info.param)) + "bpm";
                         });

// Worked by hand from the beat lengths 105840 (25), 91241 (29), 19895 (133), 16538 (160), 15295 (173)
// and 10584 (250) frames; a half goes to the even neighbour, up or down.
struct OffsetCase {
    // Becomes the test's name, so it must be unique in the table and free of spaces and
    // punctuation.
    const char* what;
    TSubdivision subdivision;
    // Matters for the Swing rows; the others carry 60 as a filler.
    uint8_t swing;
    uint16_t bpm;
    std::vector<uint64_t> offsets;
};

class HandWorkedOffsets : public ::testing::TestWithParam<OffsetCase> {};

// Checks the position arithmetic without a sequencer run: ClickPositions yields the fractions and
// Of applies each to the beat length in frames.
TEST_P(HandWorkedOffsets, MatchTheRoundingRule) {
    const OffsetCase& c = GetParam();
    TClickPositions positions;
    // The return value says how many entries of positions belong to this subdivision; entries
    // beyond it must not be read.
    const uint8_t count = ClickPositions(c.subdivision, c.swing, positions);
    std::vector<uint64_t> offsets;
    for (uint8_t k = 0; k < count; ++k)
        offsets.push_back(positions[k].Of(FramesPerBeatAt(MilliBpm(c.bpm))));
    EXPECT_EQ(offsets, c.offsets);
}

// Swing outside 50 to 75 % is held to the nearer end: 10 % acts as 50 and gives 9947.5, so 9948,
// and 90 % acts as 75 and gives 10584 × 0.75 = 7938.
INSTANTIATE_TEST_SUITE_P(
    Table, HandWorkedOffsets,
    ::testing::Values(
        OffsetCase{"eighthsAt133HalfUp", TSubdivision::Eighths, 60, 133, {0, 9948}},    // 9947.5
        OffsetCase{"eighthsAt29HalfDown", TSubdivision::Eighths, 60, 29, {0, 45620}},   // 45620.5
        OffsetCase{"tripletsAt133", TSubdivision::Triplets, 60, 133, {0, 6632, 13263}}, // 6631.67, 13263.33
        OffsetCase{
            "sixteenthsAt160", TSubdivision::Sixteenths, 60, 160, {0, 4134, 8269, 12404}}, // 4134.5, 12403.5
        OffsetCase{"sixteenthsAt173", TSubdivision::Sixteenths, 60, 173, {0, 3824, 7648, 11471}},
        OffsetCase{"sixteenthsAt250", TSubdivision::Sixteenths, 60, 250, {0, 2646, 5292, 7938}},
        OffsetCase{"tripletsAt25", TSubdivision::Triplets, 60, 25, {0, 35280, 70560}},
        OffsetCase{"swing70At133HalfDown", TSubdivision::Swing, 70, 133, {0, 13926}}, // 13926.5
        OffsetCase{"swing60At250", TSubdivision::Swing, 60, 250, {0, 6350}},          // 6350.4
        OffsetCase{"swing67At25", TSubdivision::Swing, 67, 25, {0, 70913}},           // 70912.8
        OffsetCase{"swing55At173", TSubdivision::Swing, 55, 173, {0, 8412}},          // 8412.25
        OffsetCase{"swing50IsStraight", TSubdivision::Swing, 50, 133, {0, 9948}},
        OffsetCase{"swingBelowRangeIsStraight", TSubdivision::Swing, 10, 133, {0, 9948}},
        OffsetCase{"swingAboveRangeIsDotted", TSubdivision::Swing, 90, 250, {0, 7938}},
        OffsetCase{"none", TSubdivision::None, 60, 133, {0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TempoLength, WholeTempiGiveTheClickPlayersBeatAndTheTimersInterval) {
    // The engine's own figures: 25 -> 105840, 160 -> 16538 (16537.5 to even), 250 -> 10584 frames;
    // 64 BPM -> 937.5 ms, 192 -> 312.5 ms.
    EXPECT_EQ(FramesPerBeatAt(MilliBpm(25)), 105840u);
    EXPECT_EQ(FramesPerBeatAt(MilliBpm(160)), 16538u);
    EXPECT_EQ(FramesPerBeatAt(MilliBpm(250)), 10584u);
    EXPECT_EQ(NanosecondsPerBeatAt(MilliBpm(64)), 937500000);
    EXPECT_EQ(NanosecondsPerBeatAt(MilliBpm(192)), 312500000);
    // Fractional tempi of the ramp: 100.5 BPM -> 26328.358 frames; 133.333 -> 19845.0496.
    EXPECT_EQ(FramesPerBeatAt(100500), 26328u);
    EXPECT_EQ(FramesPerBeatAt(133333), 19845u);
    // Thousandths go back to whole BPM with halves to even, so 100.5 falls to 100 while 101.5
    // rises to 102.
    EXPECT_EQ(WholeBpm(100500), 100);
    EXPECT_EQ(WholeBpm(101500), 102);
    EXPECT_EQ(WholeBpm(101499), 101);
}

// The same beat length is computed in separate places, and audio and timer would drift apart if
// one of them rounded differently. Running over the whole range, both ends included, catches a
// tempo that the hand-picked figures miss.
TEST(TempoLength, EveryWholeTempoAgreesWithTheClickPlayerAndTheTimerSchedule) {
    for (uint16_t bpm = MinBpm; bpm <= MaxBpm; ++bpm) {
        EXPECT_EQ(FramesPerBeatAt(MilliBpm(bpm)), engine::FramesPerBeat(bpm, 44100)) << bpm;
        EXPECT_EQ(NanosecondsPerBeatAt(MilliBpm(bpm)), engine::TBeatSchedule::Interval(bpm).count()) << bpm;
    }
}

TEST(SubdivisionText, KeysAndClickCountsParse) {
    struct {
        const char* text;
        bool ok;
        TSubdivision value;
    } const cases[] = {{"none", true, TSubdivision::None},
                       {"1", true, TSubdivision::None},
                       {"eighths", true, TSubdivision::Eighths},
                       {"2", true, TSubdivision::Eighths},
                       {"3", true, TSubdivision::Triplets},
                       {"sixteenths", true, TSubdivision::Sixteenths},
                       {"4", true, TSubdivision::Sixteenths},
                       {"swing", true, TSubdivision::Swing},
                       {"5", false, {}},
                       {"", false, {}},
                       {"Triplets ", false, {}}};
    // Accepted texts are also sent back through SubdivisionKey, so a key that is written out must
    // parse to the same value. For rejected texts only the return value is checked, not what is
    // left in the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at Swing so that a parser which reports success without storing anything fails on
        // every accepted row but the swing one.
        TSubdivision value = TSubdivision::Swing;
        EXPECT_EQ(ParseSubdivision(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            TSubdivision again{};
            EXPECT_TRUE(ParseSubdivision(SubdivisionKey(value), again));
            EXPECT_EQ(again, value);
        }
    }
}
