// Code page marks and the conversion between UTF-8 and the table's code page.
#include "songtable/CodePages.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace songtable {
namespace {

TEST(CodePageMarks, HasTwentyEightDistinctMarks) {
    // A set keeps a repeated mark once, so a duplicate among 28 rows would bring the count down to
    // 27.
    std::set<uint8_t> marks;
    for (const auto& row : CodePageMarks)
        marks.insert(row.Mark);
    EXPECT_EQ(marks.size(), 28u);
}

// A CodePage of 0 is the expected answer for a mark that the table does not list.
struct TMarkCase {
    uint8_t Mark;
    uint16_t CodePage;
};

// Without the cast the mark would be printed as a character, not as a number.
void PrintTo(const TMarkCase& c, std::ostream* out) {
    *out << "mark " << int(c.Mark);
}

class MarkLookup : public ::testing::TestWithParam<TMarkCase> {};

TEST_P(MarkLookup, GivesTheCodePage) {
    EXPECT_EQ(CodePageOfMark(GetParam().Mark), GetParam().CodePage);
}

// A known mark does not promise a conversion: 10000 and 932 are found here, yet text in these code
// pages passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Marks, MarkLookup,
                         ::testing::Values(TMarkCase{0x03, 1252}, TMarkCase{0x01, 437},
                                           TMarkCase{0x04, 10000}, TMarkCase{0x7B, 932},
                                           TMarkCase{0xCA, 1254}, TMarkCase{0xCB, 1253},
                                           TMarkCase{0x7D, 1255}, TMarkCase{0xCC, 1257},
                                           // No row: no conversion.
                                           TMarkCase{0x00, 0}, TMarkCase{0x57, 0}, TMarkCase{0xFF, 0}));

// Utf8 and Bytes are the same text on either side of the conversion, and they are equal where the
// code page has none.
struct TConversion {
    uint16_t CodePage;
    std::string Utf8;
    std::string Bytes;
};

void PrintTo(const TConversion& c, std::ostream* out) {
    *out << "code page " << c.CodePage;
}

class Conversion : public ::testing::TestWithParam<TConversion> {};

// Works just for text that the code page can hold in full, since a replaced character could not
// come back.
TEST_P(Conversion, GoesBothWays) {
    const TConversion& c = GetParam();
    EXPECT_EQ(ToCodePage(c.Utf8, c.CodePage), c.Bytes);
    EXPECT_EQ(FromCodePage(c.Bytes, c.CodePage), c.Utf8);
}

INSTANTIATE_TEST_SUITE_P(CodePages, Conversion,
                         ::testing::Values(TConversion{1252, "ÄÖÜß€ x", "\xC4\xD6\xDC\xDF\x80 x"},
                                           TConversion{437, "Ä", "\x8E"}, TConversion{850, "ß", "\xE1"},
                                           TConversion{852, "Ł", "\x9D"}, TConversion{866, "Ж", "\x86"},
                                           TConversion{874, "ก", "\xA1"}, TConversion{1250, "Ł", "\xA3"},
                                           TConversion{1251, "Ж", "\xC6"}, TConversion{1253, "Ω", "\xD9"},
                                           TConversion{1254, "ğ", "\xF0"},
                                           TConversion{1255, "אב", "\xE0\xE1"},
                                           TConversion{1256, "ع", "\xDA"}, TConversion{1257, "ā", "\xE2"},
                                           // Code pages without conversion pass the bytes as they are.
                                           TConversion{0, "\xC4\xFF", "\xC4\xFF"},
                                           TConversion{10000, "Ä", "Ä"},
                                           TConversion{932, "\x82\xA0", "\x82\xA0"}));

TEST(Conversion, WhatTheCodePageCannotHoldBecomesOneQuestionMarkEach) {
    // The check mark is three bytes in UTF-8 but one character, so it gives a single question
    // mark. The same holds for the two-byte and the four-byte character in the next line.
    EXPECT_EQ(ToCodePage("a✓b", 1252), "a?b");
    EXPECT_EQ(ToCodePage("Жx𝄞", 1252), "?x?");
    EXPECT_EQ(ToCodePage("ß", 866), "?");
    // Broken UTF-8: each stray byte counts alone.
    EXPECT_EQ(ToCodePage("a\xFF\xC3", 1252), "a??");
    // E2 9C begins a three-byte character whose last byte is missing. The two bytes do not count
    // as one broken character but give a question mark each.
    EXPECT_EQ(ToCodePage("x\xE2\x9C", 1252), "x??");
    // Bytes the code page leaves undefined.
    EXPECT_EQ(FromCodePage("a\x81z", 1252), "a?z");
}

} // namespace
} // namespace songtable
