// DBopenFile on damaged files: each refusal has its own result code and leaves the table cleared.
#include "TableFiles.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace songtable::testing {
namespace {

// The song table with one record: header 161, record 263, end mark at 424.
std::vector<uint8_t> OneRecordTable() {
    // Cuts the three-record file down to one. The count is below 256, so changing its lowest byte
    // is enough. The last byte kept was the flag of record 2 and becomes the end mark, at offset
    // 161 + 263 = 424.
    auto bytes = ReadBytes(GoldenFile("songlist_records.dbf"));
    bytes[4] = 1;
    bytes.resize(161 + 263 + 1);
    bytes.back() = 0x1A;
    return bytes;
}

// Header words are stored low byte first: 161 is written as A1 00.
void PutWord(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A header with `headerLength`, no records and the file filled up to `size` bytes of 0x20.
std::vector<uint8_t> BareHeader(uint16_t headerLength, std::size_t size) {
    std::vector<uint8_t> bytes(size, 0x20);
    // The zeros also set the record count to 0. Everything behind the first 32 bytes stays blank,
    // so no terminator is found there. The size must be at least 32.
    std::fill(bytes.begin(), bytes.begin() + 32, 0);
    bytes[0] = 3;
    PutWord(bytes, 8, headerLength);
    return bytes;
}

// Make is a plain function pointer, so the lambdas below cannot capture anything. The bytes are
// built when the test runs, not when the list is set up.
struct TDamage {
    const char* Name;
    std::vector<uint8_t> (*Make)();
    int Result;
};

// In the BareHeader cases the field count is (header length - 33) / 32, kept in 8 bits. A length
// of 33 gives 0, 256 fields wrap to 0 and 257 wrap to 1. A length of 1 gives -1, which becomes
// 255.
const TDamage Damages[] = {
    {"Empty", [] { return std::vector<uint8_t>{}; }, -33011},
    {"HeaderCutShort", [] { return std::vector<uint8_t>(31, 3); }, -33012},
    {"VersionFour",
     [] {
         auto b = OneRecordTable();
         b[0] = 4;
         return b;
     },
     -33013},
    {"VersionWithMemo",
     [] {
         auto b = OneRecordTable();
         b[0] = 0x83;
         return b;
     },
     -33013},
    {"HeaderLengthNotOneBeyond32",
     [] {
         // A valid length is a multiple of 32 plus 1, such as 161; 160 breaks that rule.
         auto b = OneRecordTable();
         PutWord(b, 8, 160);
         return b;
     },
     -33014},
    {"HeaderLengthBeyondFile",
     [] {
         // 641 has the right form but is longer than the file of 425 bytes.
         auto b = OneRecordTable();
         PutWord(b, 8, 32 * 20 + 1);
         return b;
     },
     -33014},
    {"MoreRecordsThanFile",
     [] {
         // Two records would need 161 + 2 * 263 + 1 = 688 bytes.
         auto b = OneRecordTable();
         b[4] = 2;
         return b;
     },
     -33016},
    {"FileEndsRightAfterTheRecord",
     [] {
         // The record itself is complete at 424 bytes. The size check asks for one byte more, the
         // end mark.
         auto b = OneRecordTable();
         b.pop_back();
         return b;
     },
     -33016},
    {"NoFields", [] { return BareHeader(33, 34); }, -33021},
    // 256 fields do not fit the 8-bit field count.
    {"TwoHundredFiftySixFields", [] { return BareHeader(32 * 257 + 1, 32 * 257 + 2); }, -33021},
    // 257 fields count as one; its terminator place holds a field byte.
    {"TwoHundredFiftySevenFields", [] { return BareHeader(32 * 258 + 1, 32 * 258 + 2); }, -33025},
    // A header length of 1 counts 255 fields, far beyond this short file.
    {"DescriptorsCutShort", [] { return BareHeader(1, 100); }, -33023},
    {"FileEndsBeforeTerminator", [] { return BareHeader(1, 32 + 255 * 32); }, -33024},
    {"WrongTerminator",
     [] {
         // Offset 160 is the last byte of the header, where 0D has to stand.
         auto b = OneRecordTable();
         b[160] = 0x20;
         return b;
     },
     -33025},
};

void PrintTo(const TDamage& damage, std::ostream* out) {
    *out << damage.Name;
}

class DamagedFile : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedFile, IsRefusedWithItsCodeAndLeavesTheTableCleared) {
    TTempDir dir;
    WriteBytes(dir / "damaged.dbf", GetParam().Make());
    TSimpleDBase table;
    // The table first holds records and an unsaved change, so the checks below show that a refusal
    // really clears them and does not just find an empty table.
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    table.DBwriteData("99", 1, 1);

    EXPECT_EQ(table.DBopenFile((dir / "damaged.dbf").string()), GetParam().Result);
    EXPECT_EQ(table.NumFields, 0);
    EXPECT_TRUE(table.Fields.empty());
    EXPECT_TRUE(table.RecordData.empty());
    EXPECT_EQ(table.Header, (std::array<uint8_t, 32>{}));
    EXPECT_EQ(table.CodePage, 0);
    EXPECT_FALSE(table.Modified);
    // The name stays that of the last table opened, and TempRec survives the clearing.
    EXPECT_EQ(table.TableFileName, GoldenFile("songlist_records.dbf").string());
    EXPECT_EQ(table.TempRec.size(), 4u);
    EXPECT_EQ(table.DBsaveFile((dir / "out.dbf").string(), true), TSimpleDBase::NoTableDefined);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFile, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });

// Shows that the refusals come from the damage and not from the shortened file it is applied to.
TEST(OpenFile, TheUndamagedBaseOfTheDamagedFilesOpens) {
    TTempDir dir;
    WriteBytes(dir / "one.dbf", OneRecordTable());
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile((dir / "one.dbf").string()), 0);
    EXPECT_EQ(table.RecordCount(), 1u);
    EXPECT_EQ(table.DBreadData(1, 1), "01");
}

TEST(OpenFile, MissingFileLeavesTheTableHeldBeforeUntouched) {
    TTempDir dir;
    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    table.DBwriteData("140", 2, 2);
    const auto recordsBefore = table.RecordData;

    // A folder is treated like a missing file. In both cases the refusal comes before anything is
    // cleared, so the unsaved change survives, unlike with a damaged file.
    for (const auto& missing : {dir / "missing.dbf", dir.Path()}) {
        EXPECT_EQ(table.DBopenFile(missing.string()), TSimpleDBase::NoSuchFile) << missing;
        EXPECT_TRUE(table.Modified);
        EXPECT_EQ(table.RecordData, recordsBefore);
        EXPECT_EQ(table.DBreadData(2, 2), "140");
        EXPECT_EQ(table.TableFileName, GoldenFile("songlist_records.dbf").string());
    }
}

TEST(OpenFile, OpeningDiscardsUnsavedChangesAndPreparesTheRecordBuffer) {
    TSimpleDBase table;
    DefineTable(table, {{"Only", 'C', 9}});
    AppendRows(table, {{"unsaved"}});
    ASSERT_TRUE(table.Modified);

    ASSERT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), 0);
    EXPECT_FALSE(table.Modified);
    // One blank text per field, as wide as the field, ready for DBwriteTempField without a further
    // call.
    EXPECT_EQ(table.TempRec, (std::vector<std::string>{"  ", "   ", std::string(254, ' '), "   "}));
}

TEST(OpenFile, RecordLengthZeroReadsNoRecordBytes) {
    // One field, two records of length 0: the size check needs only the end mark.
    TTempDir dir;
    WriteBytes(dir / "zero.dbf", OneFieldFile(2, 0, 4));

    TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile((dir / "zero.dbf").string()), 0);
    // The header still declares two records, so the count alone does not tell whether there are
    // bytes to read. Reads and writes must raise, and sorting must report failure.
    EXPECT_TRUE(table.RecordData.empty());
    try {
        (void)table.DBreadData(1, 1);
        FAIL() << "no EDBreadError";
    } catch (const EDBreadError& error) {
        EXPECT_STREQ(error.what(), "DBreadData: no data in file!");
    }
    EXPECT_THROW(table.DBwriteData("x", 1, 2), EDBreadError);
    EXPECT_FALSE(table.DBsortByField(1, false));
}

TEST(OpenFile, WriteProtectedFileGivesTheSystemErrorNumber) {
    // The superuser is not held back by permission bits, so the open would succeed and prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may open a write-protected file for writing";
    TTempDir dir;
    WriteBytes(dir / "locked.dbf", ReadBytes(GoldenFile("songlist_records.dbf")));
    // This replaces all rights by reading for the owner. The error below therefore shows that
    // opening asks for write access too.
    std::filesystem::permissions(dir / "locked.dbf", std::filesystem::perms::owner_read);
    TSimpleDBase table;
    EXPECT_EQ(table.DBopenFile((dir / "locked.dbf").string()), EACCES);
}

// The step that fails is picked by the file offset it reads from. A return of -1 stands for a
// system error with Error as errno, and 0 for an end of file met too early.
struct TReadFailure {
    const char* Name;
    off_t FailingOffset;
    ssize_t Returned;
    int Error;
    int Result;
};

void PrintTo(const TReadFailure& failure, std::ostream* out) {
    *out << failure.Name;
}

class FailingRead : public ::testing::TestWithParam<TReadFailure> {};

// A file that shrinks while it is read, or a disk that fails, shows up only in the read calls.
TEST_P(FailingRead, GivesTheStepsCode) {
    const TReadFailure failure = GetParam();
    // Starts from the real calls and replaces just the read, so the rest of the opening works on
    // the actual file.
    TFileCalls calls = TFileCalls::System();
    calls.Read = [failure](int fd, void* buffer, size_t count, off_t offset) -> ssize_t {
        // This relies on DBopenFile starting a read at exactly these offsets. If its reads were
        // merged or split in another way, the failure would not be met and the file would open
        // normally.
        if (offset == failure.FailingOffset) {
            errno = failure.Error;
            return failure.Returned;
        }
        return ::pread(fd, buffer, count, offset);
    };
    TSimpleDBase table(calls);
    EXPECT_EQ(table.DBopenFile(GoldenFile("songlist_records.dbf").string()), failure.Result);
    EXPECT_EQ(table.NumFields, 0);
}

// The offsets follow the layout of the file: 0 is the header, 64 the second descriptor, 160 the
// terminator and 161 the first record. A system error comes back as its own number, while a read
// that returns nothing gives the code of the step it happened in.
INSTANTIATE_TEST_SUITE_P(Steps, FailingRead,
                         ::testing::Values(TReadFailure{"HeaderIoError", 0, -1, EIO, EIO},
                                           TReadFailure{"DescriptorIoError", 64, -1, EIO, EIO},
                                           TReadFailure{"RecordsCutShort", 161, 0, 0, -33033},
                                           TReadFailure{"TerminatorGone", 160, 0, 0, -33024}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace songtable::testing
