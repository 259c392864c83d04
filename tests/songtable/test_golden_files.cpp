// Tables written and read against files built byte by byte from the dBase III layout
// (data/make_golden.py writes them).
#include "TableFiles.h"

#include <gtest/gtest.h>

namespace songtable::testing {
namespace {

// The widths add up to 262, so a record has 263 bytes with its flag, and the header has 32 + 4 *
// 32 + 1 = 161. Other tests rely on these numbers for their offsets.
const std::vector<TFieldSpec> SongFields = {
    {"Nr", 'C', 2}, {"BPM", 'C', 3}, {"FileName", 'C', 254}, {"Takt", 'C', 3}};

TEST(GoldenFiles, SongTableDefinitionWritesTheEmptyTableFile) {
    TTempDir dir;
    TSimpleDBase table;
    DefineTable(table, SongFields);
    EXPECT_EQ(table.HeaderLength(), 161);
    EXPECT_EQ(table.RecordLength(), 263);

    ASSERT_EQ(table.DBsaveFile((dir / "song.dbf").string(), false), 0);
    const auto written = ReadBytes(dir / "song.dbf");
    // The header of 161 bytes is followed directly by the end mark. Single bytes are checked
    // before the whole file so that a failure points at the place.
    ASSERT_EQ(written.size(), 162u);
    EXPECT_EQ(written[29], 0x03);
    EXPECT_EQ(written[160], 0x0D);
    EXPECT_EQ(written[161], 0x1A);
    EXPECT_EQ(written, ReadBytes(GoldenFile("songlist_empty.dbf")));
    // DefineTable left the table marked as changed; a successful save clears the mark.
    EXPECT_FALSE(table.Modified);
}

TEST(GoldenFiles, TableWithRecordsRoundTripsByteForByte) {
    TTempDir dir;
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    EXPECT_EQ(table.CodePage, 1252);
    EXPECT_EQ(table.RecordCount(), 3u);
    EXPECT_EQ(table.DBreadInteger(1, 3), "7");
    EXPECT_EQ(table.DBreadInteger(2, 3), "96");
    EXPECT_EQ(table.DBreadData(4, 1), "4/4");

    // Date and reserved bytes of the opened file go back unchanged.
    ASSERT_EQ(table.DBsaveFile((dir / "copy.dbf").string(), false), 0);
    EXPECT_EQ(ReadBytes(dir / "copy.dbf"), ReadBytes(GoldenFile("songlist_records.dbf")));
}

TEST(GoldenFiles, UmlautsAreStoredInCodePage1252AndReadAsUtf8) {
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    const std::string stored = table.DBreadData(3, 3);
    // The padding is counted in code page bytes. The name has 18 of them, so 236 blanks fill the
    // field, although the UTF-8 text returned is four bytes longer than 254.
    EXPECT_EQ(stored, "07 ÄÖÜß - Chor.mp3" + std::string(254 - 18, ' '));

    TSimpleDBase fresh;
    DefineTable(fresh, SongFields);
    AppendRows(fresh, {{"07", " 96", "07 ÄÖÜß - Chor.mp3", "6/8"}});
    // The cell's bytes start after the flag and the first two fields.
    const std::vector<uint8_t> umlauts(fresh.RecordData.begin() + 1 + 2 + 3 + 3,
                                       fresh.RecordData.begin() + 1 + 2 + 3 + 7);
    // The cell begins at offset 6 and "07 " takes three bytes, so the four letters lie at offsets
    // 9 to 12, one byte each.
    EXPECT_EQ(umlauts, (std::vector<uint8_t>{0xC4, 0xD6, 0xDC, 0xDF}));
    EXPECT_EQ(fresh.DBreadData(3, 1), stored);
}

class PassThroughMark : public ::testing::TestWithParam<const char*> {};

TEST_P(PassThroughMark, BytesPassUnchangedBothWays) {
    // Eight bytes, the full width of the field. They are not valid UTF-8, so any attempt to
    // convert them would show.
    const std::string raw = "\xC4\xD6\xDC\xDF\x80\xFF  ";
    TTempDir dir;
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(GoldenFile(GetParam()).string()), 0);
    // Code page 0 stands for no conversion, in reading as well as in writing.
    EXPECT_EQ(table.CodePage, 0);
    EXPECT_EQ(table.DBreadData(1, 1), raw);

    table.DBwriteData("\xFF\x80", 1, 1);
    EXPECT_EQ(table.DBreadData(1, 1), "\xFF\x80      ");
    // The original bytes are put back so that the saved copy can be compared with the whole file.
    table.DBwriteData(raw, 1, 1);
    // Names padded with zero bytes, as other dBase programs write them, come back unchanged too.
    ASSERT_EQ(table.DBsaveFile((dir / "copy.dbf").string(), false), 0);
    EXPECT_EQ(ReadBytes(dir / "copy.dbf"), ReadBytes(GoldenFile(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Marks, PassThroughMark,
                         ::testing::Values("passthrough_mark00.dbf", "passthrough_mark57.dbf"));

TEST(GoldenFiles, SavingUndeletesRecordsOnDiskAndInMemory) {
    TTempDir dir;
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    table.DBwriteData("*", 0, 2);
    EXPECT_EQ(table.DBreadData(0, 2), "*");
    EXPECT_TRUE(table.Modified);

    // The flag set on record 2 must not reach the disk. The save blanks it in the table too, so
    // memory and file agree afterwards, and the copy equals a file in which no record is deleted.
    ASSERT_EQ(table.DBsaveFile((dir / "copy.dbf").string(), false), 0);
    EXPECT_EQ(table.DBreadData(0, 2), " ");
    EXPECT_EQ(ReadBytes(dir / "copy.dbf"), ReadBytes(GoldenFile("songlist_records.dbf")));
}

} // namespace
} // namespace songtable::testing
