// Defining a table field by field and assembling records in TempRec.
#include "TableFiles.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace songtable::testing {
namespace {

// Message boxes raised by the table land in dialogs.Messages() and do not wait for a user. The
// guard refers to dialogs, so it is declared after it: members are built in this order and
// destroyed in reverse.
class DefineTableTest : public ::testing::Test {
protected:
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard guard{dialogs};
    TSimpleDBase table;
};

TEST_F(DefineTableTest, NewFileStartsAnEmptyDefinition) {
    table.DBnewFile();
    EXPECT_EQ(table.Header[0], 3);
    // The fixed part of 32 bytes and the terminator, with no descriptors between them.
    EXPECT_EQ(table.HeaderLength(), 33);
    // The flag byte is not counted yet. It comes in with the first field, so one field of 2 bytes
    // makes the record length 3.
    EXPECT_EQ(table.RecordLength(), 0);
    EXPECT_EQ(table.LanguageDriver(), 0x03);
    EXPECT_EQ(table.CodePage, 1252);
    EXPECT_EQ(table.NumFields, 0);
    EXPECT_FALSE(table.Modified);
    // Without fields there is no record to assemble, and the call says so with its own code.
    EXPECT_EQ(table.PrepareTempRecordBuffer(), -33091);
}

TEST_F(DefineTableTest, IllegalTypeIsRefusedWithAMessageBox) {
    // A valid field is staged first, so that the refused call has something it could wrongly
    // overwrite.
    ASSERT_EQ(table.DBsetNewFieldData("Name", 'C', 8), 0);
    EXPECT_EQ(table.DBsetNewFieldData("Other", 'X', 3), -1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, "DebugMessage:  Error in DBsetNewFieldData - illegal FieldType");
    EXPECT_EQ(dialogs.Messages()[0].Type, platform::TMsgDlgType::mtInformation);
    // Nothing is staged by the refused call.
    EXPECT_EQ(table.NewFieldName, "Name");
    EXPECT_EQ(table.NewFieldType, 'C');
    EXPECT_EQ(table.NewFieldLength, 8);
}

TEST_F(DefineTableTest, StagingKeepsElevenCharactersAndGivesFFieldsTwoDecimals) {
    ASSERT_EQ(table.DBsetNewFieldData("AVeryLongFieldName", 'F', 9), 0);
    EXPECT_EQ(table.NewFieldName, "AVeryLongFi");
    EXPECT_EQ(table.NewFieldDecimals, 2);
    // Staging an N field right after an F field must bring the decimals back to 0 and not carry
    // over the 2.
    ASSERT_EQ(table.DBsetNewFieldData("Count", 'N', 4), 0);
    EXPECT_EQ(table.NewFieldDecimals, 0);
}

// The staged pair goes to DBsetNewFieldData and the other pair to DBappendField, so a case can
// make the two calls disagree.
struct TFieldRefusal {
    const char* Name;
    char StagedType;
    uint8_t StagedLength;
    std::string FieldName;
    char Type;
    uint8_t Length;
    int Result;
};

void PrintTo(const TFieldRefusal& refusal, std::ostream* out) {
    *out << refusal.Name;
}

class FieldRefusal : public ::testing::TestWithParam<TFieldRefusal> {};

// Staging must succeed in each case, even with an empty name or length 0; the refusal comes from
// DBappendField. The header length of 33 shows that no descriptor was added before the check
// failed.
TEST_P(FieldRefusal, GivesItsCodeAndLeavesTheDefinition) {
    const TFieldRefusal& c = GetParam();
    TSimpleDBase table;
    table.DBnewFile();
    ASSERT_EQ(table.DBsetNewFieldData(c.FieldName, c.StagedType, c.StagedLength), 0);
    EXPECT_EQ(table.DBappendField(c.FieldName, c.Type, c.Length), c.Result);
    EXPECT_EQ(table.NumFields, 0);
    EXPECT_EQ(table.HeaderLength(), 33);
    EXPECT_FALSE(table.Modified);
}

// In both rows with -33074 the staged length is no greater than the staged decimals: 0 against 0
// for N, and 2 against 2 for F. In the last row staging an F field sets two decimals, which the C
// field then appended may not have.
INSTANTIATE_TEST_SUITE_P(
    Checks, FieldRefusal,
    ::testing::Values(TFieldRefusal{"EmptyName", 'C', 3, "", 'C', 3, -33071},
                      TFieldRefusal{"IllegalType", 'C', 3, "A", 'X', 3, -33072},
                      TFieldRefusal{"LengthZero", 'C', 3, "A", 'C', 0, -33073},
                      // The staged length decides, not the argument.
                      TFieldRefusal{"NWithoutRoomForDecimals", 'N', 0, "A", 'N', 3, -33074},
                      TFieldRefusal{"FWithoutRoomForDecimals", 'F', 2, "A", 'F', 2, -33074},
                      TFieldRefusal{"DecimalsOnNonNumericField", 'F', 8, "A", 'C', 8, -33075}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DefineTableTest, AppendedFieldsGetTheirDescriptors) {
    DefineTable(table,
                {{"Nr", 'C', 2}, {"Amount", 'F', 8}, {"grün", 'C', 4}, {"ExactlyElevenChars", 'N', 5}});
    ASSERT_EQ(table.NumFields, 4);
    // Four descriptors give 32 + 128 + 1 = 161 bytes, and the record comes to 20 bytes with its
    // flag.
    EXPECT_EQ(table.HeaderLength(), 32 + 4 * 32 + 1);
    EXPECT_EQ(table.RecordLength(), 1 + 2 + 8 + 4 + 5);
    EXPECT_TRUE(table.Modified);

    // The name takes the first 11 bytes of a descriptor and is padded with blanks. It is not
    // converted to the code page: the ü stays two bytes, so "grün" fills five bytes and gets six
    // blanks.
    const auto name = [&](int i) {
        return std::string(table.Fields[i].begin(), table.Fields[i].begin() + 11);
    };
    EXPECT_EQ(name(0), "NR         ");
    // Only ASCII letters change case.
    EXPECT_EQ(name(2), "GR\xC3\xBCN      ");
    EXPECT_EQ(name(3), "EXACTLYELEV");
    EXPECT_EQ(table.Fields[1][11], 'F');
    EXPECT_EQ(table.Fields[1][16], 8);
    // Byte 17 holds the decimals, taken from the staged value and not from an argument of
    // DBappendField.
    EXPECT_EQ(table.Fields[1][17], 2);
    EXPECT_EQ(table.Fields[3][17], 0);
    for (const auto& descriptor : table.Fields) {
        EXPECT_TRUE(
            std::all_of(descriptor.begin() + 12, descriptor.begin() + 16, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(descriptor.begin() + 18, descriptor.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(DefineTableTest, FieldAddedToATableWithRecordsIsBlankInEveryRecord) {
    TTempDir dir;
    DefineTable(table, {{"Nr", 'C', 2}, {"Name", 'C', 5}});
    AppendRows(table, {{"01", "one"}, {"02", "two"}, {"03", "three"}});
    // One record is marked as deleted so that its flag can be followed through the widening.
    table.DBwriteData("*", 0, 2);

    // Records grow from 8 to 11 bytes, which moves the start of record 2 from offset 8 to 11. If
    // the old rows were not spread out to the new length, columns and flags would slip into each
    // other.
    ASSERT_EQ(table.DBsetNewFieldData("Takt", 'C', 3), 0);
    ASSERT_EQ(table.DBappendField("Takt", 'C', 3), 0);
    EXPECT_EQ(table.RecordLength(), 1 + 2 + 5 + 3);
    EXPECT_EQ(table.RecordData.size(), 3u * 11);
    EXPECT_EQ(Column(table, 2), (std::vector<std::string>{"one  ", "two  ", "three"}));
    EXPECT_EQ(Column(table, 3), (std::vector<std::string>(3, "   ")));
    EXPECT_EQ(table.DBreadData(0, 2), "*");

    table.DBwriteData("6/8", 3, 3);
    ASSERT_EQ(table.DBsaveFile((dir / "wide.dbf").string(), false), 0);
    TSimpleDBase reopened;
    // Reading the saved file into a second table shows that header, descriptors and records on
    // disk agree on the new width.
    ASSERT_EQ(reopened.DBopenFile((dir / "wide.dbf").string()), 0);
    EXPECT_EQ(Column(reopened, 1), (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_EQ(Column(reopened, 3), (std::vector<std::string>{"   ", "   ", "6/8"}));
}

TEST_F(DefineTableTest, TheTwoHundredFiftySixthFieldIsRefused) {
    table.DBnewFile();
    // 255 is the highest number an 8-bit field count can hold.
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(table.DBsetNewFieldData("F" + std::to_string(i), 'C', 1), 0);
        ASSERT_EQ(table.DBappendField("F" + std::to_string(i), 'C', 1), 0);
    }
    // The type and length staged for the last accepted field fit this call too, so what stands in
    // its way is the full table.
    EXPECT_EQ(table.DBappendField("Last", 'C', 1), TSimpleDBase::TableFull);
    EXPECT_EQ(table.NumFields, 255);
    EXPECT_EQ(table.HeaderLength(), 32 + 255 * 32 + 1);
}

// DBwriteTempField counts fields from 0, unlike DBwriteData, where 0 is the flag and fields start
// at 1. TempRec holds code page bytes: ß is the single byte DF, so "ßx" needs one blank to fill
// three bytes.
TEST_F(DefineTableTest, WriteTempFieldCutsAndPadsWithoutMarkingTheTable) {
    DefineTable(table, {{"A", 'N', 4}, {"B", 'C', 3}});
    table.Modified = false;
    EXPECT_EQ(table.DBwriteTempField("7", 0), 0);
    EXPECT_EQ(table.DBwriteTempField("Straße", 1), 0);
    // Left-aligned whatever the type, cut after conversion.
    EXPECT_EQ(table.TempRec, (std::vector<std::string>{"7   ", "Str"}));
    EXPECT_EQ(table.DBwriteTempField("ßx", 1), 0);
    EXPECT_EQ(table.TempRec[1], "\xDFx ");
    // Index 2 is refused here because the table has two fields. Once the third field exists below,
    // the same index gets another code because TempRec still has two elements, and the append is
    // refused for that mismatch.
    EXPECT_EQ(table.DBwriteTempField("x", 2), -33081);
    EXPECT_FALSE(table.Modified);

    // A field added after the buffer was prepared has no element yet.
    ASSERT_EQ(table.DBsetNewFieldData("C", 'C', 2), 0);
    ASSERT_EQ(table.DBappendField("C", 'C', 2), 0);
    EXPECT_EQ(table.DBwriteTempField("x", 2), -33082);
    EXPECT_EQ(table.DBappendRecord(0, false), 2301);
}

TEST_F(DefineTableTest, AppendWithoutAssembledRecordShowsAMessageBox) {
    TSimpleDBase fresh;
    fresh.DBnewFile();
    EXPECT_EQ(fresh.DBappendRecord(0, false), 2300);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, "DbgMSg:  DBaddRecord 2300\rLength( TempRec) = 0");
    EXPECT_EQ(fresh.RecordCount(), 0u);
}

TEST_F(DefineTableTest, RecordOfTheWrongLengthIsRefused) {
    // TempRec still has the song table's four elements when a table of four other lengths is defined.
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_empty.dbf").string()), 0);
    table.DBnewFile();
    for (const char* name : {"A", "B", "C", "D"}) {
        ASSERT_EQ(table.DBsetNewFieldData(name, 'C', 1), 0);
        ASSERT_EQ(table.DBappendField(name, 'C', 1), 0);
    }
    // Four elements match four fields, so a check of the count alone would pass. The lengths give
    // it away: 262 bytes are held where the new fields take 4.
    EXPECT_EQ(table.DBappendRecord(0, false), 2303);
    EXPECT_EQ(table.RecordCount(), 0u);
}

TEST_F(DefineTableTest, FirstRecordIsStoredWhateverPositionAndSortedSay) {
    DefineTable(table, {{"Key", 'C', 2}});
    table.Modified = false;
    ASSERT_EQ(table.DBwriteTempField("k1", 0), 0);
    // Position 5 does not exist in an empty table and there is nothing to sort among, yet neither
    // is an error for the first record.
    EXPECT_EQ(table.DBappendRecord(5, true), 0);
    EXPECT_EQ(table.RecordCount(), 1u);
    EXPECT_EQ(table.RecordData, (std::vector<uint8_t>{' ', 'k', '1'}));
    EXPECT_TRUE(table.Modified);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(DefineTableTest, UnsortedAppendInsertsAtThePosition) {
    DefineTable(table, {{"Key", 'C', 1}});
    AppendRows(table, {{"a"}, {"b"}});
    // The position counts the records in front of the new one, in the table as it stands by then:
    // a b becomes 0 a b, then 0 a 2 b, then 0 a 2 b 4. The buffer prepared by AppendRows serves
    // all three appends, since each write covers its one element.
    for (const auto& [position, key] : {std::pair{0, "0"}, std::pair{2, "2"}, std::pair{4, "4"}}) {
        ASSERT_EQ(table.DBwriteTempField(key, 0), 0);
        ASSERT_EQ(table.DBappendRecord(position, false), 0);
    }
    EXPECT_EQ(Column(table, 1), (std::vector<std::string>{"0", "a", "2", "b", "4"}));
}

} // namespace
} // namespace songtable::testing
