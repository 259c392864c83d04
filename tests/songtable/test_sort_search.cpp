// Ordering the records by a field, inserting in order, and searching.
#include "TableFiles.h"

#include "platform/Dialogs.h"

#include <gtest/gtest.h>
#include <ostream>

namespace songtable::testing {
namespace {

using platform::TModalResult;

// The Id column remembers where each record stood before a sort, so the expected results can be
// written as short lists of original places. Dialogs are answered by a script instead of a user.
class SortSearch : public ::testing::Test {
protected:
    // Key in field 1, the record's original place in field 2.
    void DefineKeys(char type, const std::vector<std::string>& keys) {
        DefineTable(table, {{"Key", type, 5}, {"Id", 'C', 2}});
        // Ids count from 1 like the record numbers: the keys "b", "a" become records 1 and 2 with
        // the ids "1" and "2".
        for (std::size_t i = 0; i < keys.size(); ++i)
            AppendRows(table, {{keys[i], std::to_string(i + 1)}});
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& text : Column(table, 2))
            ids.push_back(TrimmedId(text));
        return ids;
    }
    // Field texts come padded with blanks to the field's width. An id that fills its field has no
    // blank; find then gives npos and substr returns the whole text.
    static std::string TrimmedId(const std::string& text) { return text.substr(0, text.find(' ')); }
    // Fills the pending record and appends it in sorted order. DBwriteTempField counts fields from
    // 0, so 0 is the key and 1 the id, unlike the calls that count from 1. The position matters
    // only when the user declines the sort.
    int AppendSorted(const std::string& key, const std::string& id, int position = 0) {
        table.DBwriteTempField(key, 0);
        table.DBwriteTempField(id, 1);
        return table.DBappendRecord(position, true);
    }

    platform::TScriptedDialogs dialogs;
    // Declared after the dialogs it refers to, so it is destroyed before them.
    platform::TDialogsGuard guard{dialogs};
    TSimpleDBase table;
};

TEST_F(SortSearch, SortIsStableAndIgnoresLetterCase) {
    DefineKeys('C', {"b", "A", "a", "B", "c", "ab"});
    // A flag on record 4 gives the sort something to clear. Modified is reset afterwards, so that
    // the check below sees the effect of the sort and not of this write.
    table.DBwriteData("*", 0, 4);
    table.Modified = false;
    dialogs.AnswerNext(TModalResult::mrOK);

    ASSERT_TRUE(table.DBsortByField(1, true));
    // Without letter case, "A" and "a" are equal and keep their order 2, 3. Then come "ab" (6),
    // "b" and "B" (1, 4) and "c" (5).
    EXPECT_EQ(Ids(), (std::vector<std::string>{"2", "3", "6", "1", "4", "5"}));
    EXPECT_EQ(table.SortField, 1);
    EXPECT_TRUE(table.SortConfirmed);
    EXPECT_TRUE(table.Modified);
    for (uint32_t r = 1; r <= table.RecordCount(); ++r)
        EXPECT_EQ(table.DBreadData(0, r), " ");

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const auto shown = dialogs.Messages()[0];
    EXPECT_EQ(shown.Type, platform::TMsgDlgType::mtWarning);
    EXPECT_EQ(shown.Buttons, platform::mbOK | platform::mbCancel);
    // The text is compared character by character, including the carriage returns that break its
    // lines.
    EXPECT_EQ(shown.Text, "--------------- WARNING ---------------\r"
                          "---------- If You proceed now ----------\r\r\r"
                          "... then Tabulon removes the DELETE flag from all records !\r\r"
                          "Removing the DELETE flag may result in inkonsistent data \r"
                          "in case there already are \"deleted\" records in Your Database File !");
}

TEST_F(SortSearch, DecliningTheWarningChangesNothing) {
    DefineKeys('C', {"b", "a"});
    table.DBwriteData("*", 0, 1);
    table.Modified = false;
    // A copy of the whole record area, so a moved record as well as a cleared deletion flag would
    // be noticed.
    const auto before = table.RecordData;

    // Of the answers tried in these tests only mrOK lets the sort go on; No and a dialog closed
    // without an answer count like Cancel.
    for (TModalResult answer : {TModalResult::mrCancel, TModalResult::mrNo, TModalResult::mrNone}) {
        dialogs.AnswerNext(answer);
        EXPECT_FALSE(table.DBsortByField(1, true));
        EXPECT_EQ(table.RecordData, before);
        EXPECT_EQ(table.SortField, 0);
        EXPECT_FALSE(table.SortConfirmed);
        EXPECT_FALSE(table.Modified);
    }
    // A refusal is not remembered: each new attempt asks again.
    EXPECT_EQ(dialogs.Messages().size(), 3u);
}

TEST_F(SortSearch, ImpossibleSortsGiveFalseWithoutAsking) {
    DefineKeys('C', {"b", "a"});
    // Field 0 is the deletion flag and field 3 lies past the two defined fields. Together with the
    // table without records, these are turned down before the dialog, so no answer is scripted.
    EXPECT_FALSE(table.DBsortByField(0, true));
    EXPECT_FALSE(table.DBsortByField(3, true));
    TSimpleDBase empty;
    DefineTable(empty, {{"Key", 'C', 3}});
    EXPECT_FALSE(empty.DBsortByField(1, true));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(SortSearch, OrderedRecordsStayUnmodifiedButLoseTheirDeletionFlags) {
    DefineKeys('C', {"a", "b"});
    table.DBwriteData("*", 0, 2);
    table.Modified = false;
    // False as second argument sorts without asking. No record moves here, yet the field is noted
    // as the sort field.
    ASSERT_TRUE(table.DBsortByField(1, false));
    EXPECT_FALSE(table.Modified);
    EXPECT_EQ(table.DBreadData(0, 2), " ");
    EXPECT_EQ(table.SortField, 1);
}

TEST_F(SortSearch, NumericFieldsOrderIntegersThenOtherTextThenEmpty) {
    DefineKeys('N', {"10", "", "9", "abc", "-3", "7", "+9", "Abc"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    // By value the integers are -3, 7, 9, +9, 10, which are records 5, 6, 3, 7, 1. "9" and "+9"
    // are equal and keep their order, as do "abc" and "Abc" (4, 8) among the other texts. The
    // empty key (2) comes last.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"5", "6", "3", "7", "1", "4", "8", "2"}));
}

struct TInsert {
    const char* Name;
    std::string Key;
    // The expected order after the append, where "n" is the new record.
    std::vector<std::string> Ids;
};

void PrintTo(const TInsert& insert, std::ostream* out) {
    *out << insert.Name;
}

class SortedAppend : public SortSearch, public ::testing::WithParamInterface<TInsert> {};

TEST_P(SortedAppend, PutsTheRecordAfterEveryKeyNotGreater) {
    DefineKeys('C', {"05", "02", "09"});
    // The table has not been sorted yet, so the append first sorts it, which needs this one
    // confirmation.
    dialogs.AnswerNext(TModalResult::mrOK);
    // Position 1 is passed on purpose: the expected places show that the key decides once the sort
    // is confirmed.
    ASSERT_EQ(AppendSorted(GetParam().Key, "n", 1), 0);
    EXPECT_EQ(Ids(), GetParam().Ids);
    EXPECT_EQ(table.SortField, 1);
    EXPECT_TRUE(table.Modified);
}

// After the sort the ids stand as 2, 1, 3 for the keys 02, 05, 09. A second "05" goes behind the
// existing one, giving 2, 1, n, 3.
INSTANTIATE_TEST_SUITE_P(Keys, SortedAppend,
                         ::testing::Values(TInsert{"Smallest", "01", {"n", "2", "1", "3"}},
                                           TInsert{"Between", "07", {"2", "1", "n", "3"}},
                                           TInsert{"Greatest", "10", {"2", "1", "3", "n"}},
                                           TInsert{"Equal", "05", {"2", "1", "n", "3"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SortSearch, SortedAppendPlacesByTheOrderOfTheSort) {
    // Byte order would put C before a (capitals sort first) and 20 before 9 (text, not number).
    DefineKeys('C', {"B", "a"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    ASSERT_EQ(AppendSorted("C", "n"), 0);
    // Ignoring letter case the keys run a, B, C; by bytes, "C" would have to stand before "a".
    EXPECT_EQ(Ids(), (std::vector<std::string>{"2", "1", "n"}));

    // Replaces the table by a fresh one, which drops the fields, the records and the sort state of
    // the first half.
    table = TSimpleDBase();
    DefineKeys('N', {"10", "9"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    ASSERT_EQ(AppendSorted("20", "n"), 0);
    ASSERT_EQ(AppendSorted("5", "m"), 0);
    // As numbers the keys run 5, 9, 10, 20. By text, "20" would have gone before "9".
    EXPECT_EQ(Ids(), (std::vector<std::string>{"m", "2", "1", "n"}));
}

TEST_F(SortSearch, SortedAppendsAskOnlyOnce) {
    DefineKeys('C', {"03"});
    // A single answer is scripted for four appends; the first one uses it, and the confirmation
    // holds for the rest.
    dialogs.AnswerNext(TModalResult::mrOK);
    for (const char* key : {"05", "01", "04", "02"})
        ASSERT_EQ(AppendSorted(key, key), 0);
    EXPECT_EQ(Column(table, 1), (std::vector<std::string>{"01   ", "02   ", "03   ", "04   ", "05   "}));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(SortSearch, DeclinedSortLeavesTheRecordAtThePosition) {
    DefineKeys('C', {"03", "01"});
    dialogs.AnswerNext(TModalResult::mrCancel);
    // Declining is no error: the append still returns 0 and puts the record after record 1, the
    // given position.
    ASSERT_EQ(AppendSorted("02", "n", 1), 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "n", "2"}));
    EXPECT_EQ(table.SortField, 0);
    EXPECT_EQ(table.RecordCount(), 3u);

    // Still not confirmed: the next sorted append asks again.
    dialogs.AnswerNext(TModalResult::mrOK);
    ASSERT_EQ(AppendSorted("00", "m"), 0);
    // The confirmed append orders the whole table and not just the new record: 00 (m), 01 (2), 02
    // (n), 03 (1).
    EXPECT_EQ(Ids(), (std::vector<std::string>{"m", "2", "n", "1"}));
    EXPECT_EQ(dialogs.Messages().size(), 2u);
}

TEST_F(SortSearch, SearchOnTheSortFieldIsBinary) {
    // Equal keys tell the searches apart: the binary one stops at the middle record, the linear one at
    // the first.
    DefineTable(table, {{"Key", 'C', 3}, {"Same", 'C', 3}});
    AppendRows(table, {{"a", "a"}, {"a", "a"}, {"a", "a"}});
    ASSERT_TRUE(table.DBsortByField(1, false));
    // With three equal keys, the middle of records 1 to 3 is record 2, where the binary search
    // stops. Field 2 holds the same texts but is not the sort field, so it is searched from the
    // start.
    EXPECT_EQ(table.DBfindRecord("a", 1), 2);
    EXPECT_EQ(table.DBfindRecord("a", 2), 1);
}

TEST_F(SortSearch, BinarySearchFindsEveryRecordAndNoOther) {
    DefineKeys('C', {"07", "03", "11", "01", "05", "09", "13"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    // The keys are all different, so each search has exactly one right answer, including the first
    // and the last record, where a wrong search bound would show.
    for (uint32_t r = 1; r <= table.RecordCount(); ++r)
        EXPECT_EQ(table.DBfindRecord(table.DBreadData(1, r), 1), r);
    // The absent keys lie below the first, in gaps, and above the last. "1" is compared as text
    // and so does not match "01".
    for (const char* absent : {"00", "02", "12", "14", "1"})
        EXPECT_EQ(table.DBfindRecord(absent, 1), 0) << absent;
}

TEST_F(SortSearch, BinarySearchFollowsTheOrderOfTheSort) {
    // Numeric order on N fields, and letter case ignored on the others, as the sort produced them.
    DefineKeys('N', {"10", "9", "5", "100", "20"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    for (const char* key : {"5", "9", "10", "20", "100"})
        EXPECT_GE(table.DBfindRecord(key, 1), 1) << key;
    // "05" has the same value as "5" and so leads to its place, but a hit also needs the same
    // text.
    EXPECT_EQ(table.DBfindRecord("05", 1), 0);

    TSimpleDBase mixed;
    DefineTable(mixed, {{"Key", 'C', 5}});
    // The sort ignores letter case and gives a, A, b, B, C. Searching for "A" or "B" may land on
    // the other spelling first, so the search has to look among the equal neighbours for the exact
    // one.
    AppendRows(mixed, {{"b"}, {"B"}, {"a"}, {"C"}, {"A"}});
    ASSERT_TRUE(mixed.DBsortByField(1, false));
    for (const char* key : {"a", "A", "b", "B", "C"})
        EXPECT_EQ(mixed.DBreadData(1, static_cast<uint32_t>(mixed.DBfindRecord(key, 1))).substr(0, 1), key);
    // "c" falls on the place of "C" but differs in case, so it is not found.
    EXPECT_EQ(mixed.DBfindRecord("c", 1), 0);
}

TEST_F(SortSearch, WritingTheSortFieldEndsTheBinarySearch) {
    DefineKeys('C', {"01", "02", "03"});
    ASSERT_TRUE(table.DBsortByField(1, false));
    // The keys are now 99, 02, 03. A binary search for "99" would start at 02, go on to the right
    // and miss record 1, so the write has to clear the sort field.
    table.DBwriteData("99", 1, 1);
    EXPECT_EQ(table.SortField, 0);
    EXPECT_EQ(table.DBfindRecord("99", 1), 1);
}

TEST_F(SortSearch, LinearSearchFindsTheFirstExactTrimmedMatch) {
    DefineTable(table, {{"Name", 'C', 6}, {"Nr", 'N', 3}});
    AppendRows(table, {{"Abc", "1"}, {"abc", "2"}, {" abc", "3"}});
    // Record 1 differs in letter case. Record 3 would match once trimmed, but record 2 comes
    // first.
    EXPECT_EQ(table.DBfindRecord("abc", 1), 2);
    // The searched text is trimmed too, of tabs as well as blanks.
    EXPECT_EQ(table.DBfindRecord("  abc\t", 1), 2);
    EXPECT_EQ(table.DBfindRecord("ABC", 1), 0);
    EXPECT_EQ(table.DBfindRecord("3", 2), 3);
    // Deleted records are found like any other.
    table.DBwriteData("*", 0, 2);
    EXPECT_EQ(table.DBfindRecord("abc", 1), 2);
}

TEST_F(SortSearch, ImpossibleSearchesGiveMinusOne) {
    DefineTable(table, {{"Nr", 'C', 2}});
    // A table without records gives 0, not found; -1 is kept for a search that cannot be made.
    EXPECT_EQ(table.DBfindRecord("01", 1), 0);
    AppendRows(table, {{"01"}});
    // Three characters cannot stand in a field of width 2, so this is an impossible search and not
    // merely a miss.
    EXPECT_EQ(table.DBfindRecord("123", 1), -1);
    // The length counts code page bytes: two umlauts fit two bytes.
    EXPECT_EQ(table.DBfindRecord("ÄÖ", 1), 0);
    // Only field 1 exists; field 0, the deletion flag, cannot be searched either.
    EXPECT_EQ(table.DBfindRecord("01", 2), -1);
    EXPECT_EQ(table.DBfindRecord("01", 0), -1);
    // The text is trimmed before its length is checked: " 01 " has four characters but fits as
    // "01".
    EXPECT_EQ(table.DBfindRecord(" 01 ", 1), 1);
}

} // namespace
} // namespace songtable::testing
