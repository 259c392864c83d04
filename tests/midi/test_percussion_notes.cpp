// The note lists of the MIDI click and the rule that turns an entry into a note.
#include <gtest/gtest.h>

#include "midi/PercussionNotes.h"

using namespace midi;

namespace {

// Checks the rule that turns the front of a list entry into a note number, then the list it is
// meant for. The table pairs a text and a fallback note with the expected result, and a loop puts
// the whole list through the same rule.
struct NoteCase {
    const char* Entry;
    uint8_t Default;
    int Expected;
};

// The cast to int matters: streamed as it is, a uint8_t would come out as a character, 76 as "L".
void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << '"' << c.Entry << "\" default " << int(c.Default);
}

class NoteRule : public ::testing::TestWithParam<NoteCase> {};

} // namespace

TEST_P(NoteRule, TakesTheFirstTwoCharactersAsTheNote) {
    EXPECT_EQ(NoteFromListEntry(GetParam().Entry, GetParam().Default), GetParam().Expected)
        << '"' << GetParam().Entry << '"';
}

// "7 Hihat" falls back to 77 because its first two characters are "7 ", while a lone "9" is read
// as 9. "-1" gives 255, which is -1 in an unsigned byte.
INSTANTIATE_TEST_SUITE_P(
    Entries, NoteRule,
    ::testing::Values(NoteCase{"42 Closed Hihat", DefaultNoteHigh, 42},
                      NoteCase{"81 Open Triangle", DefaultNoteLow, 81},
                      NoteCase{"Hihat", DefaultNoteHigh, 76}, NoteCase{"Hihat", DefaultNoteLow, 77},
                      NoteCase{"4x Hihat", DefaultNoteHigh, 76}, NoteCase{"7 Hihat", DefaultNoteLow, 77},
                      NoteCase{"", DefaultNoteHigh, 76}, NoteCase{"9", DefaultNoteLow, 9},
                      NoteCase{"-1 below", DefaultNoteHigh, 255}));

TEST(PercussionNotes, EveryEntryGivesItsOwnNoteFrom35To81) {
    ASSERT_EQ(PercussionNoteEntries.size(), 47u);
    for (std::size_t k = 0; k < PercussionNoteEntries.size(); ++k) {
        const std::string_view entry = PercussionNoteEntries[k];
        // The fallback 0 lies outside 35 to 81, so an unreadable entry cannot pass.
        EXPECT_EQ(NoteFromListEntry(entry, 0), FirstPercussionNote + k) << entry;
        EXPECT_EQ(entry[2], ' ') << entry;
        EXPECT_GT(entry.size(), 3u) << entry;
    }
    EXPECT_EQ(PercussionNoteEntries[DefaultNoteHigh - FirstPercussionNote], "76 High Wood Block");
    EXPECT_EQ(PercussionNoteEntries[DefaultNoteLow - FirstPercussionNote], "77 Low Wood Block");
    EXPECT_EQ(PercussionNoteEntries.front(), "35 Acoustic Base Drum");
    EXPECT_EQ(PercussionNoteEntries.back(), "81 Open Triangle");
}
