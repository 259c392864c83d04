// Saving never leaves a half-written table behind: a failure keeps the old file and the unsaved state.
#include "TableFiles.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace songtable::testing {
namespace {

// Fails the write call with the given number (0-based): short or with an error.
struct TWriteFailure {
    const char* Name;
    // In the cases below, 0 is the header, 1 the field descriptors, 2 the terminator, 3 the
    // records and 4 the end mark. A value of -1 matches no call.
    int FailingCall;
    // True writes half of the bytes and reports that count, as a system call may do without
    // setting an error; Error is then not used.
    bool Short;
    int Error;
    // What the save must return: a code of its own for a short write, the errno value for a failed
    // one.
    int Result;
};

void PrintTo(const TWriteFailure& failure, std::ostream* out) {
    *out << failure.Name;
}

// Starts from the real file calls and replaces Write alone, so opening and all the other steps
// still work on the disk. The counter is shared because std::function may copy the lambda, and the
// test has to see the same count.
TFileCalls FailingWrites(const TWriteFailure& failure, std::shared_ptr<int> calls) {
    TFileCalls fileCalls = TFileCalls::System();
    fileCalls.Write = [failure, calls](int fd, const void* buffer, size_t count) -> ssize_t {
        // The count goes up before the outcome is known, so the failing call is included: with
        // FailingCall 3 the counter ends at 4 if nothing more is written.
        if ((*calls)++ != failure.FailingCall)
            return ::write(fd, buffer, count);
        // Halving rounds down, so a write of one byte turns into a write of 0 bytes and still
        // counts as short.
        if (failure.Short)
            return ::write(fd, buffer, count / 2);
        // A failed system call reports through -1 together with errno, so both are set here.
        errno = failure.Error;
        return -1;
    };
    return fileCalls;
}

// Each test works on its own copy of the golden file and keeps the copy's bytes in memory to
// compare them after a save that fails.
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(target(), ReadBytes(GoldenFile("songlist_records.dbf")));
        before = ReadBytes(target());
    }
    std::filesystem::path target() const { return dir / "TaktolinoSonglist.dbf"; }
    // Opens the table, changes a cell and marks a record deleted.
    void OpenAndChange(TSimpleDBase& table) {
        ASSERT_EQ(table.DBopenFile(target().string()), 0);
        // The arguments are text, field and record, with fields and records counted from 1. Field
        // 0 is the deletion flag, so the next line marks record 3.
        table.DBwriteData("133", 2, 2);
        table.DBwriteData("*", 0, 3);
    }
    void ExpectOldFileKept(const TSimpleDBase& table) {
        EXPECT_EQ(ReadBytes(target()), before);
        // The folder must hold the one file again, so a helper file left behind by a failed save
        // would show here.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TaktolinoSonglist.dbf"}));
        // The table must stay modified and keep the changed cell, so that the user can try the
        // save again.
        EXPECT_TRUE(table.Modified);
        EXPECT_EQ(table.DBreadData(2, 2), "133");
    }

    TTempDir dir;
    std::vector<uint8_t> before;
};

class FailingWrite : public SafeSave, public ::testing::WithParamInterface<TWriteFailure> {};

TEST_P(FailingWrite, KeepsTheOldFileAndTheChanges) {
    auto calls = std::make_shared<int>(0);
    TSimpleDBase table(FailingWrites(GetParam(), calls));
    OpenAndChange(table);

    // The second argument is the leave to overwrite an existing file; without it the save would
    // stop before the first write.
    EXPECT_EQ(table.DBsaveFile(target().string(), true), GetParam().Result);
    EXPECT_EQ(*calls, GetParam().FailingCall + 1) << "nothing after the failing step is written";
    ExpectOldFileKept(table);
}

// The short writes return one code for each step, counting down from -33063: call 3, the records,
// gives -33063 - 3 = -33066. Failed calls return the positive errno value instead.
INSTANTIATE_TEST_SUITE_P(Steps, FailingWrite,
                         ::testing::Values(TWriteFailure{"HeaderShort", 0, true, 0, -33063},
                                           TWriteFailure{"DescriptorsShort", 1, true, 0, -33064},
                                           TWriteFailure{"TerminatorShort", 2, true, 0, -33065},
                                           TWriteFailure{"RecordsShort", 3, true, 0, -33066},
                                           TWriteFailure{"EndMarkShort", 4, true, 0, -33067},
                                           TWriteFailure{"HeaderDiskFull", 0, false, ENOSPC, ENOSPC},
                                           TWriteFailure{"RecordsIoError", 3, false, EIO, EIO}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SafeSave, SavedTableReplacesTheFileAndKeepsItsPermissions) {
    // This is mode 0640. A new file under the common umask of 022 would get 0644, so the check
    // below notices a replacement that does not take over the old permissions.
    std::filesystem::permissions(target(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_read);
    TSimpleDBase table;
    OpenAndChange(table);
    ASSERT_EQ(table.DBsaveFile(target().string(), true), 0);
    EXPECT_FALSE(table.Modified);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TaktolinoSonglist.dbf"}));
    EXPECT_EQ(std::filesystem::status(target()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    TSimpleDBase reopened;
    ASSERT_EQ(reopened.DBopenFile(target().string()), 0);
    EXPECT_EQ(reopened.DBreadData(2, 2), "133");
    // Record 3 carried the "*" before the save; in the reopened file the record at that place has
    // no deletion flag.
    EXPECT_EQ(reopened.DBreadData(0, 3), " ");
}

TEST_F(SafeSave, FolderThatDoesNotExistGivesTheSystemErrorNumber) {
    TSimpleDBase table;
    OpenAndChange(table);
    // The save goes to another path than the opened file, so both the opened file and the table in
    // memory must come through the failure unchanged.
    EXPECT_EQ(table.DBsaveFile((dir / "missing" / "table.dbf").string(), true), ENOENT);
    ExpectOldFileKept(table);
}

TEST_F(SafeSave, FolderWithoutWritePermissionKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: folder permissions do not stop root's writes; the folder that does "
                        "not exist and the injected failures cover the failing save";
    TSimpleDBase table;
    OpenAndChange(table);
    // Mode 0500 still lets the folder be entered and listed, but no entry can be created, renamed
    // or removed in it.
    std::filesystem::permissions(dir.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(table.DBsaveFile(target().string(), true), EACCES);
    // The permissions are put back before the folder is looked at and so that it can be emptied
    // afterwards. The check above does not end the test on failure, so this line is reached either
    // way.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    ExpectOldFileKept(table);
}

TEST_F(SafeSave, TargetThatIsAFolderIsNotReplaced) {
    std::filesystem::create_directory(dir / "folder.dbf");
    TSimpleDBase table;
    OpenAndChange(table);
    // A file cannot be renamed over a folder; the system's EISDIR comes through as the result.
    EXPECT_EQ(table.DBsaveFile((dir / "folder.dbf").string(), true), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.dbf"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TaktolinoSonglist.dbf", "folder.dbf"}));
    EXPECT_TRUE(table.Modified);
}

// Two refusals with codes of their own: a table without fields, and an existing file without leave
// to overwrite. The second keeps the changes in memory, including the deletion flag of record 3.
TEST_F(SafeSave, RefusesWithoutTableOrWithoutLeaveToOverwrite) {
    TSimpleDBase empty;
    EXPECT_EQ(empty.DBsaveFile(target().string(), true), TSimpleDBase::NoTableDefined);

    TSimpleDBase table;
    OpenAndChange(table);
    EXPECT_EQ(table.DBsaveFile(target().string(), false), TSimpleDBase::FileExists);
    EXPECT_EQ(ReadBytes(target()), before);
    EXPECT_TRUE(table.Modified);
    EXPECT_EQ(table.DBreadData(0, 3), "*");
}

TEST_F(SafeSave, CloseSavesOnlyAModifiedTableAndClearsIt) {
    auto calls = std::make_shared<int>(0);
    // With -1 as the failing call each write goes through, and the wrapper serves only to count.
    const TWriteFailure never{"", -1, false, 0, 0};
    TSimpleDBase table(FailingWrites(never, calls));
    ASSERT_EQ(table.DBopenFile(target().string()), 0);
    EXPECT_EQ(table.DBcloseFile(), 0);
    // An unmodified table is closed without a single write call.
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(table.NumFields, 0);

    // The same object can be opened again after a close, which left it without fields.
    OpenAndChange(table);
    EXPECT_EQ(table.DBcloseFile(), 0);
    // One write each for header, descriptors, terminator, records and end mark.
    EXPECT_EQ(*calls, 5);
    EXPECT_EQ(table.NumFields, 0);
    EXPECT_FALSE(table.Modified);
    TSimpleDBase reopened;
    ASSERT_EQ(reopened.DBopenFile(target().string()), 0);
    EXPECT_EQ(reopened.DBreadData(2, 2), "133");
}

// Unlike a failed DBsaveFile, a failed close gives up the changes: the table is empty and
// unmodified afterwards, and only the returned code tells that the save went wrong. The old file
// is still whole.
TEST_F(SafeSave, CloseClearsTheTableEvenWhenItsSaveFails) {
    auto calls = std::make_shared<int>(0);
    TSimpleDBase table(FailingWrites({"", 3, true, 0, 0}, calls));
    OpenAndChange(table);
    EXPECT_EQ(table.DBcloseFile(), -33066);
    EXPECT_EQ(table.NumFields, 0);
    EXPECT_FALSE(table.Modified);
    EXPECT_EQ(ReadBytes(target()), before);
}

TEST_F(SafeSave, NewTableSavedWithoutAFileNameFails) {
    // A table defined in memory has no file name until one is opened.
    TSimpleDBase table;
    DefineTable(table, {{"Nr", 'C', 2}});
    // The ENOENT shows that the close tried to save the new table and did not drop it silently.
    EXPECT_EQ(table.DBcloseFile(), ENOENT);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TaktolinoSonglist.dbf"}));
}

} // namespace
} // namespace songtable::testing
