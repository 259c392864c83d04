// Reading and writing single cells: alignment by field type, the flag field, the error messages.
#include "TableFiles.h"

#include <gtest/gtest.h>
#include <ostream>

namespace songtable::testing {
namespace {

// The stored bytes of field 1 of record 1.
std::string StoredCell(const TSimpleDBase& table) {
    // Record 1 starts with its flag byte, so field 1 begins at offset 1. Descriptor byte 16 holds
    // the field length. The bytes are taken raw, without the conversion to UTF-8 that DBreadData
    // makes.
    const auto* bytes = reinterpret_cast<const char*>(table.RecordData.data());
    return std::string(bytes + 1, table.Fields[0][16]);
}

// Value goes in as UTF-8, and Stored is what the cell must then hold in code page 1252.
struct TShaping {
    char Type;
    uint8_t Length;
    std::string Value;
    std::string Stored;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const TShaping& shaping, std::ostream* out) {
    *out << shaping.Type << "(" << int(shaping.Length) << ") \"" << shaping.Value << "\"";
}

class CellShaping : public ::testing::TestWithParam<TShaping> {};

TEST_P(CellShaping, StoresTheValueAlignedByFieldType) {
    const TShaping& c = GetParam();
    TSimpleDBase table;
    DefineTable(table, {{"Cell", c.Type, c.Length}});
    // The cell is filled with x first, so bytes that the write leaves alone show up: "2024" in a D
    // field of 8 gives "2024xxxx".
    AppendRows(table, {{std::string(c.Length, 'x')}});
    // Appending has already marked the table, so the mark is cleared to show that the write sets
    // it again.
    table.Modified = false;

    table.DBwriteData(c.Value, 1, 1);
    EXPECT_EQ(StoredCell(table), c.Stored);
    EXPECT_TRUE(table.Modified);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CellShaping,
    ::testing::Values(
        // N and F: right-aligned, a long value keeps its last bytes.
        TShaping{'N', 3, "12345", "345"}, TShaping{'N', 3, "7", "  7"}, TShaping{'F', 6, "3.25", "  3.25"},
        // C, L, M: left-aligned, a long value keeps its first bytes.
        TShaping{'C', 3, "Hello", "Hel"}, TShaping{'C', 3, "7", "7  "}, TShaping{'L', 1, "True", "T"},
        TShaping{'M', 5, "ab", "ab   "},
        // D: YYYY-MM-DD becomes YYYYMMDD; a shorter result leaves the rest of the field as it was.
        TShaping{'D', 8, "2024-03-07", "20240307"}, TShaping{'D', 10, "2024-03-07", "20240307xx"},
        TShaping{'D', 8, "2024", "2024xxxx"},
        // Lengths count the bytes in the code page: ö and ß take one byte each in 1252.
        TShaping{'C', 4, "Größe", "Gr\xF6\xDF"}, TShaping{'N', 2, "ÄÖÜ", "\xD6\xDC"}));

// Without its dashes the date still has 8 bytes, two more than the field. Unlike C and N values it
// is not cut but refused, and the old cell must survive.
TEST(Cells, DateLongerThanItsFieldRaisesAndKeepsTheCell) {
    TSimpleDBase table;
    DefineTable(table, {{"Day", 'D', 6}});
    AppendRows(table, {{"old"}});
    try {
        table.DBwriteData("2024-03-07", 1, 1);
        FAIL() << "no EDBreadError";
    } catch (const EDBreadError& error) {
        EXPECT_STREQ(error.what(), "DBwriteData:  length of String > FieldLength ");
    }
    EXPECT_EQ(StoredCell(table), "old   ");
}

TEST(Cells, FieldZeroIsTheDeletionFlag) {
    TSimpleDBase table;
    DefineTable(table, {{"Name", 'C', 4}});
    AppendRows(table, {{"abc"}, {"def"}});
    EXPECT_EQ(table.DBreadData(0, 2), " ");

    table.DBwriteData("*", 0, 2);
    EXPECT_EQ(table.DBreadData(0, 2), "*");
    // A record takes 1 + 4 = 5 bytes here, so the flag of record 2 is at offset 5 when counted
    // from zero.
    EXPECT_EQ(table.RecordData[5], '*');
    EXPECT_EQ(table.DBreadData(1, 2), "def ");
    // The flag is one byte taken as it is, never converted.
    table.DBwriteData("\xC4", 0, 1);
    EXPECT_EQ(table.DBreadData(0, 1), "\xC4");

    // The flag must be exactly one byte as passed in. "Ä" would be one byte in code page 1252 but
    // is two in UTF-8, so it is refused like "**".
    for (const std::string bad : {"", "**", "Ä"}) {
        try {
            table.DBwriteData(bad, 0, 1);
            ADD_FAILURE() << "no EDBreadError for '" << bad << "'";
        } catch (const EDBreadError& error) {
            EXPECT_STREQ(error.what(), "DBwriteData: length of DELETED-marker <> 0");
        }
    }
}

// Field and Record are passed on as they stand; Write picks DBwriteData over DBreadData. The two
// calls word their messages differently, and only the read names the record number.
struct TOutOfRange {
    const char* Name;
    bool Write;
    uint32_t Field;
    uint32_t Record;
    const char* Message;
};

void PrintTo(const TOutOfRange& c, std::ostream* out) {
    *out << c.Name;
}

class CellOutOfRange : public ::testing::TestWithParam<TOutOfRange> {};

// The table has two fields and two records, so 3 is the first index past the end for both. Field 0
// is valid as the flag, while record 0 is not, since records count from 1.
TEST_P(CellOutOfRange, RaisesWithItsMessage) {
    const TOutOfRange& c = GetParam();
    TSimpleDBase table;
    DefineTable(table, {{"A", 'C', 2}, {"B", 'C', 2}});
    AppendRows(table, {{"a1", "b1"}, {"a2", "b2"}});
    // This copy proves that a refused write changes no byte of the records.
    const auto before = table.RecordData;
    try {
        if (c.Write)
            table.DBwriteData("zz", c.Field, c.Record);
        else
            (void)table.DBreadData(c.Field, c.Record);
        FAIL() << "no EDBreadError";
    } catch (const EDBreadError& error) {
        EXPECT_STREQ(error.what(), c.Message);
    }
    EXPECT_EQ(table.RecordData, before);
}

// The last argument names the cases after their Name, which must therefore be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellOutOfRange,
    ::testing::Values(TOutOfRange{"ReadField", false, 3, 1, "DBreadData: FieldNum out of range!"},
                      TOutOfRange{"ReadRecordZero", false, 1, 0, "DBreadData: RecordNum out of range! (0)"},
                      TOutOfRange{"ReadRecordPastEnd", false, 1, 3,
                                  "DBreadData: RecordNum out of range! (3)"},
                      // The field is checked before the record.
                      TOutOfRange{"ReadBoth", false, 7, 9, "DBreadData: FieldNum out of range!"},
                      TOutOfRange{"WriteField", true, 3, 1, "DBwriteData: FieldNum out of range!"},
                      TOutOfRange{"WriteRecordZero", true, 1, 0, "DBwriteData: RecordNum out of range!"},
                      TOutOfRange{"WriteRecordPastEnd", true, 2, 3, "DBwriteData: RecordNum out of range!"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no fields defined the range checks do not raise: even field 5 of record 5 reads as an empty
// text, and a write leaves the table unmarked.
TEST(Cells, TableWithoutFieldsReadsEmptyAndIgnoresWrites) {
    TSimpleDBase table;
    EXPECT_EQ(table.DBreadData(5, 5), "");
    EXPECT_EQ(table.DBreadInteger(1, 1), "");
    table.DBwriteData("x", 1, 1);
    EXPECT_FALSE(table.Modified);
}

TEST(Cells, FieldsBeyondTheDeclaredRecordLengthAreNotReachable) {
    // The header's record length is not checked against the descriptors: this file declares records of
    // 3 bytes, but its one field is 5 bytes wide.
    TTempDir dir;
    WriteBytes(dir / "short.dbf", OneFieldFile(2, 3, 5));
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile((dir / "short.dbf").string()), 0);

    // The records fill 2 * 3 = 6 bytes. The flag of record 2 at offset 3 lies inside them, but its
    // field would take offsets 4 to 8 and run past the end, so both the read and the write must
    // raise.
    EXPECT_EQ(table.DBreadData(0, 2), " ");
    EXPECT_THROW((void)table.DBreadData(1, 2), EDBreadError);
    EXPECT_THROW(table.DBwriteData("abcde", 1, 2), EDBreadError);
    EXPECT_EQ(table.RecordData, std::vector<uint8_t>(6, 0x20));
}

struct TIntegerText {
    std::string Stored;
    std::string Read;
};

void PrintTo(const TIntegerText& text, std::ostream* out) {
    *out << "\"" << text.Stored << "\"";
}

class ReadInteger : public ::testing::TestWithParam<TIntegerText> {};

// The field is 12 bytes wide, so shorter texts are stored with blanks behind them, and these must
// not spoil the number. The empty text is read from a cell of twelve blanks.
TEST_P(ReadInteger, NormalisesIntegerText) {
    TSimpleDBase table;
    DefineTable(table, {{"Value", 'C', 12}});
    AppendRows(table, {{GetParam().Stored}});
    EXPECT_EQ(table.DBreadInteger(1, 1), GetParam().Read);
}

// The result is the number written anew, without leading zeros, plus sign or blanks around it.
// Text that is no decimal number in the signed 32-bit range gives an empty string: -2147483648 is
// the last value accepted below, and 2147483648 is one too many. Hexadecimal forms, inner blanks
// and double signs are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadInteger,
    ::testing::Values(TIntegerText{"05", "5"}, TIntegerText{" 120", "120"}, TIntegerText{"\t-7", "-7"},
                      TIntegerText{"+12", "12"}, TIntegerText{"-0", "0"}, TIntegerText{"", ""},
                      TIntegerText{"-2147483648", "-2147483648"}, TIntegerText{"2147483648", ""},
                      TIntegerText{"12a", ""}, TIntegerText{"1 2", ""}, TIntegerText{"$1F", ""},
                      TIntegerText{"0x10", ""}, TIntegerText{"3.5", ""}, TIntegerText{"+", ""},
                      TIntegerText{"-+3", ""}, TIntegerText{"4/4", ""}));

} // namespace
} // namespace songtable::testing
