// Accents per beat, patterns per metre, groupings of the odd metres and their text form.
#include <gtest/gtest.h>

#include "RhythmGrid.h"
#include "engine/rhythm/Accents.h"

using namespace rhythm;
using rhythmtest::Pattern;

// Beats count from 1, so the inner loop starts at 2 and runs up to the last beat of the metre.
TEST(Accents, DefaultAccentsBeatOneOfEveryMetre) {
    const TAccentPatterns patterns;
    for (uint8_t beats = MinBeats; beats <= MaxBeats; ++beats) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(beats));
        EXPECT_EQ(AccentOf(patterns, beats, 1), TBeatAccent::Accent);
        for (uint8_t beat = 2; beat <= beats; ++beat)
            EXPECT_EQ(AccentOf(patterns, beats, beat), TBeatAccent::Normal);
    }
}

TEST(Accents, EachMetreKeepsItsOwnPattern) {
    TAccentPatterns patterns;
    patterns.Set(7, Pattern("A.N.G.N.G.N.S"));
    patterns.Set(4, Pattern("A.S.N.S"));
    EXPECT_EQ(FormatPattern(patterns.For(7), 7), "A.N.G.N.G.N.S");
    EXPECT_EQ(FormatPattern(patterns.For(4), 4), "A.S.N.S");
    EXPECT_EQ(FormatPattern(patterns.For(3), 3), "A.N.N");
    EXPECT_EQ(FormatPattern(patterns.For(5), 5), "A.N.N.N.N");
    // Beat numbers start at 1: beat 7 is the last letter of A.N.G.N.G.N.S, beat 3 the first G.
    EXPECT_EQ(AccentOf(patterns, 7, 7), TBeatAccent::Silent);
    EXPECT_EQ(AccentOf(patterns, 7, 3), TBeatAccent::Group);
    EXPECT_EQ(AccentOf(patterns, 4, 2), TBeatAccent::Silent);
    patterns.Set(8, Pattern("S.S.S")); // no such metre: ignored
    // The ignored text has three beats of S, so a write that landed on metre 3 instead would show
    // here.
    EXPECT_EQ(FormatPattern(patterns.For(3), 3), "A.N.N");
}

// The pattern is silent on all three beats, so Normal can't have been read from it and must be the
// answer for a beat outside the bar.
TEST(Accents, ABeatBeyondAShortenedBarIsNormal) {
    TAccentPatterns patterns;
    patterns.Set(3, Pattern("S.S.S"));
    // Beat 6 still due after 7/8 was switched to 3/4: a plain click, as the metronome has always played it.
    EXPECT_EQ(AccentOf(patterns, 3, 6), TBeatAccent::Normal);
    // Zero lies below the first beat and gets the same answer as a beat past the end.
    EXPECT_EQ(AccentOf(patterns, 3, 0), TBeatAccent::Normal);
}

TEST(Accents, ALampClickCyclesThroughAllFourKinds) {
    TBeatAccent accent = TBeatAccent::Accent;
    std::vector<TBeatAccent> seen;
    // Five steps over four kinds: the fifth entry shows the wrap from Silent back to Accent.
    for (int i = 0; i < 5; ++i) {
        seen.push_back(accent);
        accent = NextAccent(accent);
    }
    EXPECT_EQ(seen, (std::vector<TBeatAccent>{TBeatAccent::Accent, TBeatAccent::Group, TBeatAccent::Normal,
                                              TBeatAccent::Silent, TBeatAccent::Accent}));
}

// The texts before and after hold one letter per beat, and the name serves both as input to
// ParseGrouping and as the base of the test's name.
struct GroupingCase {
    const char* name;
    uint8_t beats;
    const char* before;
    const char* after;
};

class Groupings : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Groupings, SetAGroupAccentOnEachLaterGroupStart) {
    const GroupingCase& c = GetParam();
    const TGrouping* grouping = ParseGrouping(c.name);
    ASSERT_NE(grouping, nullptr);
    EXPECT_EQ(grouping->Beats, c.beats);
    // Groups of 3+2+2 start on beats 1, 4 and 6. From A.N.G.N.G.S.A the old G on 3 and 5 turn to N
    // and beat 4 turns to G, while the S on beat 6 stays although a group starts there:
    // A.N.N.G.N.S.A.
    const TAccentPattern result = WithGrouping(Pattern(c.before), *grouping);
    EXPECT_EQ(FormatPattern(result, c.beats), c.after);
    // Pointers are compared, so both lookups must return the same entry and not equal copies. The
    // grouping must also be recognised when a later group start is silent or accented, as in the
    // last two cases.
    EXPECT_EQ(GroupingOf(result, c.beats), grouping) << "the window shows the grouping the pattern has";
}

INSTANTIATE_TEST_SUITE_P(Table, Groupings,
                         ::testing::Values(GroupingCase{"2+3", 5, "A.N.N.N.N", "A.N.G.N.N"},
                                           GroupingCase{"3+2", 5, "A.N.N.N.N", "A.N.N.G.N"},
                                           GroupingCase{"3+3", 6, "A.N.N.N.N.N", "A.N.N.G.N.N"},
                                           GroupingCase{"2+2+3", 7, "A.N.N.N.N.N.N", "A.N.G.N.G.N.N"},
                                           GroupingCase{"2+3+2", 7, "A.N.N.N.N.N.N", "A.N.G.N.N.G.N"},
                                           GroupingCase{"3+2+2", 7, "A.N.N.N.N.N.N", "A.N.N.G.N.G.N"},
                                           // A new grouping moves the group accents; the user's silent beat
                                           // and extra accent stay.
                                           GroupingCase{"3+2+2", 7, "A.N.G.N.G.S.A", "A.N.N.G.N.S.A"},
                                           GroupingCase{"2+2+3", 7, "A.S.N.A.N.N.N", "A.S.G.A.G.N.N"}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores here, and
                             // names must be unique. The index separates the repeated groupings:
                             // 3+2+2 gives 3_2_2_5 and 3_2_2_6.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '+', '_');
                             return name + "_" + std::to_string(info.index);
                         });

TEST(Groupings, OnlyTheOddMetresOfferThem) {
    EXPECT_TRUE(GroupingsFor(3).empty());
    EXPECT_TRUE(GroupingsFor(4).empty());
    EXPECT_EQ(GroupingsFor(5).size(), 2u);
    EXPECT_EQ(GroupingsFor(6).size(), 1u);
    EXPECT_EQ(GroupingsFor(7).size(), 3u);
    for (uint8_t beats : {5, 6, 7})
        for (const TGrouping& g : GroupingsFor(beats)) {
            int sum = 0;
            // Groups says how many entries of Sizes count; for 2+2+3 the sum is 2 + 2 + 3 = 7.
            for (uint8_t i = 0; i < g.Groups; ++i)
                sum += g.Sizes[i];
            EXPECT_EQ(sum, beats) << g.Name;
        }
    // G on beats 3 and 7 fits none of the three: they need 3 and 5, 3 and 6, or 4 and 6.
    EXPECT_EQ(GroupingOf(Pattern("A.N.G.N.N.N.G"), 7), nullptr) << "group accents of no grouping";
    EXPECT_EQ(GroupingOf(Pattern("A.N.N.N.N.N.N"), 7), nullptr);
    EXPECT_EQ(ParseGrouping("2+2"), nullptr);
}

TEST(AccentText, ParsesOnlyWholePatternsOfThreeToSevenBeats) {
    struct {
        const char* text;
        int beats; // 0: rejected
    } const cases[] = {{"A.N.N.S", 4}, {"a.g.n.s.n", 5},       {"A.N.N", 3},  {"S.S.S.S.S.S.S", 7},
                       {"A.N", 0},     {"A.N.N.N.N.N.N.N", 0}, {"A.N.X", 0},  {"A..N.N", 0},
                       {"A.N.N.", 0},  {".A.N.N", 0},          {"AN.N.N", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the default pattern makes a partial write by a rejected text visible
        // below.
        TAccentPattern pattern = DefaultPattern();
        uint8_t beats = 0;
        EXPECT_EQ(ParsePattern(c.text, pattern, beats), c.beats != 0);
        if (c.beats != 0) {
            EXPECT_EQ(beats, c.beats);
            std::string upper = c.text;
            // Lower case is accepted on input but formatted as capitals, so a.g.n.s.n must come
            // back as A.G.N.S.N.
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            EXPECT_EQ(FormatPattern(pattern, beats), upper);
        } else {
            EXPECT_EQ(pattern, DefaultPattern()) << "a rejected text changes nothing";
        }
    }
}
