// The replace-safely writer and the kind-checking reader on real files, links, FIFOs and devices.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolders.h"
#include "platform/SafeFile.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A file that cannot be opened yields an empty string, so a missing file and an empty one look
// alike here.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::NewTempFolder("safefile"); }
    void TearDown() override { fs::remove_all(dir_); }

    // Every name in the folder and its subfolders, so a left temporary file shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            names.push_back(entry.path().lexically_relative(dir_).string());
        // Directory iteration has no fixed order; sorting lets two listings be compared as
        // vectors. A link to a folder counts as one name, as the iterator does not follow it.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// A name that is not a regular file, made by the test; empty when the system does not let us make it.
struct TOddTarget {
    const char* Name;
    std::function<std::string(const fs::path& dir)> Make; // returns the name to write to
    int Error;
    fs::file_type KindAfter; // of the thing the name finally stands for
};

void PrintTo(const TOddTarget& target, std::ostream* out) {
    *out << target.Name;
}

std::string MakeFifo(const fs::path& dir) {
    const fs::path path = dir / "fifo";
    return ::mkfifo(path.c_str(), 0644) == 0 ? path.string() : std::string();
}

class OddTarget : public SafeFile, public ::testing::WithParamInterface<TOddTarget> {};

// Tries three ways in: a writer opened directly, the one-call WriteFileReplacing, and the reader.
// The listing after both writes must equal the one before, so a refusal may leave no temporary
// file.
TEST_P(OddTarget, IsRefusedAndLeftAsItIs) {
    const std::string name = GetParam().Make(dir_);
    if (name.empty())
        GTEST_SKIP() << "this system does not let the test make a " << GetParam().Name << ": "
                     << std::strerror(errno);
    const auto namesBefore = Names();

    TSafeFileWriter writer(name);
    EXPECT_EQ(writer.Open(), GetParam().Error);
    const std::string message = WriteFileReplacing(name, "new");
    EXPECT_EQ(message, name + ": " + FileErrorText(GetParam().Error));
    // status follows links, so for LinkToFifo it reports the FIFO behind settings.ini; a replaced
    // target would show as a regular file.
    EXPECT_EQ(fs::status(name).type(), GetParam().KindAfter);
    EXPECT_EQ(Names(), namesBefore) << "no temporary file";

    // Filled beforehand to show that a refused read leaves the caller's buffer as it was.
    std::string bytes = "kept";
    EXPECT_EQ(ReadRegularFile(name, bytes), GetParam().Error);
    EXPECT_EQ(bytes, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddTarget,
    ::testing::Values(TOddTarget{"Fifo", MakeFifo, NotARegularFile, fs::file_type::fifo},
                      TOddTarget{"LinkToFifo",
                                 [](const fs::path& dir) {
                                     const std::string fifo = MakeFifo(dir);
                                     // The link text is relative to the link's own folder, so it
                                     // names the FIFO beside it. If no FIFO could be made, the
                                     // empty name is returned and the test is skipped.
                                     fs::create_symlink("fifo", dir / "settings.ini");
                                     return fifo.empty() ? fifo : (dir / "settings.ini").string();
                                 },
                                 NotARegularFile, fs::file_type::fifo},
                      TOddTarget{"CharacterDevice",
                                 [](const fs::path& dir) {
                                     // The same device as /dev/null, made in the test's folder, so that a
                                     // writer that replaced it would not harm the machine.
                                     const fs::path path = dir / "null";
                                     // Making a device node takes privileges that an ordinary user
                                     // lacks; the empty name then skips the case.
                                     return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0
                                                ? path.string()
                                                : std::string();
                                 },
                                 NotARegularFile, fs::file_type::character},
                      TOddTarget{"Socket",
                                 [](const fs::path& dir) {
                                     const fs::path path = dir / "socket";
                                     sockaddr_un address{};
                                     address.sun_family = AF_UNIX;
                                     // The address starts zeroed and one byte is held back, so the
                                     // path stays terminated.
                                     std::strncpy(address.sun_path, path.c_str(),
                                                  sizeof address.sun_path - 1);
                                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                     const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                                                               sizeof address) == 0;
                                     ::close(fd);
                                     // The socket's name stays in the folder after its descriptor
                                     // is closed, and that name is what the case needs.
                                     return bound ? path.string() : std::string();
                                 },
                                 NotARegularFile, fs::file_type::socket},
                      TOddTarget{"Folder",
                                 [](const fs::path& dir) {
                                     fs::create_directory(dir / "folder.ini");
                                     return (dir / "folder.ini").string();
                                 },
                                 EISDIR, fs::file_type::directory}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SafeFile, ReadingAFifoReturnsAtOnceInsteadOfWaitingForAWriter) {
    const std::string fifo = MakeFifo(dir_);
    ASSERT_FALSE(fifo.empty());
    std::string bytes;
    // The read runs on its own thread, so a blocking open shows as a timeout and does not hang the
    // test at this point.
    auto read = std::async(std::launch::async, [&] { return ReadRegularFile(fifo, bytes); });
    // The future of std::async waits for its thread when destroyed, so leaving the test with the
    // reader still blocked would hang. Opening the other end for writing lets the reader's open
    // return, and closing it ends the data.
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the reader so the test can end, then fail.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ::close(writer);
        FAIL() << "the reader opened the FIFO and waited for a writer";
    }
    EXPECT_EQ(read.get(), NotARegularFile);
}

TEST_F(SafeFile, ReadsRegularFilesWholeAndReportsMissingOnes) {
    // The different ending matters: a reader that stopped after one buffer or lost the tail would
    // fail the comparison of these 200003 bytes.
    const std::string big(200000, 'x');
    Put(dir_ / "big", big + "end");
    std::string bytes;
    EXPECT_EQ(ReadRegularFile((dir_ / "big").string(), bytes), 0);
    EXPECT_EQ(bytes, big + "end");
    EXPECT_EQ(ReadRegularFile((dir_ / "none").string(), bytes), ENOENT);
}

// A symbolic link stays a link; the file it finally stands for gets the new content.
struct TLinkCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links; // link name -> link text, made in order
    std::string Written;                                    // the name given to the writer
    std::string Target;                                     // the file that must hold the new content
};

void PrintTo(const TLinkCase& c, std::ostream* out) {
    *out << c.Name;
}

class LinkedTarget : public SafeFile, public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(LinkedTarget, KeepsTheLinkAndWritesItsTarget) {
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "real");
    Put(dir_ / "real" / "taktolino.ini", "old");
    // Owner-only rights differ from what a new file usually gets, so the check at the end shows
    // that the replacement took over the old file's mode.
    fs::permissions(dir_ / "real" / "taktolino.ini", fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& [link, text] : GetParam().Links) {
        // "@" stands for the test's folder, so absolute links can be written in the table.
        std::string resolvedText = text;
        // For example, "@/real/taktolino.ini" becomes the folder's path followed by
        // "/real/taktolino.ini"; other texts are used as they stand and resolve from the link's
        // folder.
        if (resolvedText.starts_with("@"))
            resolvedText = dir_.string() + resolvedText.substr(1);
        fs::create_symlink(resolvedText, dir_ / link);
    }
    const auto namesBefore = Names();

    EXPECT_EQ(WriteFileReplacing((dir_ / GetParam().Written).string(), "new"), "");
    EXPECT_EQ(Contents(dir_ / GetParam().Target), "new");
    for (const auto& [link, text] : GetParam().Links)
        EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    auto namesAfter = Names();
    // In LinkToAFileNotYetThere the write creates real/presets.tkd through the dangling link, so
    // that one new name is taken out before the comparison.
    if (!std::count(namesBefore.begin(), namesBefore.end(), GetParam().Target))
        namesAfter.erase(std::find(namesAfter.begin(), namesAfter.end(), GetParam().Target));
    EXPECT_EQ(namesAfter, namesBefore) << "no temporary file, no new name but the target";
    // A target not yet there has no earlier mode to keep, so its rights are left unchecked.
    if (GetParam().Target == "real/taktolino.ini") {
        EXPECT_EQ(fs::status(dir_ / GetParam().Target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedTarget,
    ::testing::Values(
        TLinkCase{"AbsoluteLinkToAnotherFolder",
                  {{"config/taktolino.ini", "@/real/taktolino.ini"}},
                  "config/taktolino.ini",
                  "real/taktolino.ini"},
        TLinkCase{"RelativeLink",
                  {{"config/taktolino.ini", "../real/taktolino.ini"}},
                  "config/taktolino.ini",
                  "real/taktolino.ini"},
        TLinkCase{"ChainOfLinks",
                  {{"real/second.ini", "taktolino.ini"}, {"config/taktolino.ini", "../real/second.ini"}},
                  "config/taktolino.ini",
                  "real/taktolino.ini"},
        TLinkCase{"LinkedFolderOnTheWay", {{"linked", "real"}}, "linked/taktolino.ini", "real/taktolino.ini"},
        TLinkCase{"LinkToAFileNotYetThere",
                  {{"config/presets.tkd", "../real/presets.tkd"}},
                  "config/presets.tkd",
                  "real/presets.tkd"}),
    [](const auto& info) { return std::string(info.param.Name); });

// a.ini points to b.ini and b.ini back to a.ini, so following them reaches no file; the writer
// must give up with the text for ELOOP and leave both links.
TEST_F(SafeFile, LinksThatNeverEndAreRefused) {
    fs::create_symlink("b.ini", dir_ / "a.ini");
    fs::create_symlink("a.ini", dir_ / "b.ini");
    EXPECT_EQ(WriteFileReplacing((dir_ / "a.ini").string(), "new"),
              (dir_ / "a.ini").string() + ": Zu viele Ebenen symbolischer Verknüpfungen");
    EXPECT_TRUE(fs::is_symlink(dir_ / "a.ini"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.ini", "b.ini"}));
}

TEST_F(SafeFile, KeepsOwnerGroupAndPermissions) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner; as any other user the writer keeps "
                        "its own ownership, which needs no test";
    const fs::path target = dir_ / "TaktolinoPresets.tkd";
    Put(target, "old");
    // The numbers need no account on the system; they differ from root's 0, so a replacement left
    // with the writer's own ownership would show.
    ASSERT_EQ(::chown(target.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(WriteFileReplacing(target.string(), "new"), "");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID
    // and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Contents(target), "new");
}

// What the sync call saw: a file or a folder, which one, and what the target held at that moment.
struct TSync {
    bool Folder;
    ino_t Inode;
    std::string TargetContent;
};

// Syncing the data before the rename keeps a crash from leaving the name on content that did not
// reach the disk; syncing the folder afterwards makes the rename itself last. The test proves this
// order by recording the target's content at each sync.
TEST_F(SafeFile, SyncsTheFileThenAfterTheRenameTheFolderOfTheRealTarget) {
    fs::create_directories(dir_ / "real");
    Put(dir_ / "real" / "taktolino.ini", "old");
    fs::create_symlink(dir_ / "real" / "taktolino.ini", dir_ / "taktolino.ini");
    std::vector<TSync> syncs;
    // The third argument is called in place of fsync. This one notes what it was given, then does
    // the real sync and passes on its result.
    TSafeFileWriter writer((dir_ / "taktolino.ini").string(), {}, [&](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        syncs.push_back({S_ISDIR(info.st_mode), info.st_ino, Contents(dir_ / "real" / "taktolino.ini")});
        return ::fsync(fd);
    });
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.Write("new", 3, ENOSPC), 0);
    ASSERT_EQ(writer.Commit(), 0);

    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].Folder);
    EXPECT_EQ(syncs[0].TargetContent, "old") << "the file is synced before the rename";
    EXPECT_TRUE(syncs[1].Folder);
    struct stat folder {};
    ASSERT_EQ(::stat((dir_ / "real").c_str(), &folder), 0);
    EXPECT_EQ(syncs[1].Inode, folder.st_ino) << "the folder of the link's target, not of the link";
    EXPECT_EQ(syncs[1].TargetContent, "new") << "the folder is synced after the rename";
}

TEST_F(SafeFile, AFailingFolderSyncIsReported) {
    Put(dir_ / "taktolino.ini", "old");
    int calls = 0;
    TSafeFileWriter writer((dir_ / "taktolino.ini").string(), {}, [&](int fd) {
        // The second sync is the folder's, after the rename, so the new content is already in
        // place when Commit returns EIO. The error means that the change may not last, not that
        // the old file was kept.
        if (++calls == 2) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    });
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.Write("new", 3, ENOSPC), 0);
    EXPECT_EQ(writer.Commit(), EIO);
    EXPECT_EQ(Names(), (std::vector<std::string>{"taktolino.ini"}));
}

// Whether the file system of the folder offers unnamed files (O_TMPFILE). This program also runs
// with a preloaded library that takes them away, as FAT or NFS have none.
bool OffersUnnamedFiles(const fs::path& folder) {
    // O_TMPFILE takes a folder and makes a file without a name in it, which vanishes when closed.
    // A failure for whatever reason counts as not offered.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

class SafeFileRoute : public SafeFile {
protected:
    void SetUp() override {
        SafeFile::SetUp();
        unnamed_ = OffersUnnamedFiles(dir_);
        // The variable's presence counts, not its value. A failed ASSERT here keeps the test body
        // from running, so a run meant for named files cannot quietly pass on unnamed ones.
        if (std::getenv("TAKTOLINO_EXPECT_NO_UNNAMED_FILES")) {
            ASSERT_FALSE(unnamed_) << "the preloaded library did not take unnamed files away";
        }
    }
    bool unnamed_ = false;
};

TEST_F(SafeFileRoute, TheTemporaryFileHasANameOnlyWhereTheFileSystemHasNoUnnamedFiles) {
    Put(dir_ / "taktolino.ini", "old");
    TSafeFileWriter writer((dir_ / "taktolino.ini").string());
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.Write("new", 3, ENOSPC), 0);
    // Taken between Write and Commit, while a named temporary file would be visible.
    const auto whileWriting = Names();
    {
        // Destroyed without Commit, so whatever it wrote must go, and presets.tkd must not appear.
        TSafeFileWriter abandoned((dir_ / "presets.tkd").string());
        ASSERT_EQ(abandoned.Open(), 0);
        ASSERT_EQ(abandoned.Write("rows", 4, ENOSPC), 0);
    }
    EXPECT_EQ(Names(), whileWriting) << "a writer given up leaves nothing";
    ASSERT_EQ(writer.Commit(), 0);

    if (unnamed_) {
        EXPECT_EQ(whileWriting, std::vector<std::string>{"taktolino.ini"});
    } else {
        ASSERT_EQ(whileWriting.size(), 2u);
        // The dot sorts before the letter t, so the temporary file comes first. rfind from
        // position 0 tests for the prefix and leaves the rest of the name open.
        EXPECT_EQ(whileWriting[0].rfind(".taktolino.ini.tmp", 0), 0u) << whileWriting[0];
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"taktolino.ini"});
    EXPECT_EQ(Contents(dir_ / "taktolino.ini"), "new");
}

// A process ended by a signal in the middle of a write, with and without the handler that removes
// named temporary files: the target keeps its old content, and only a named file without the handler
// stays behind.
struct TSignalEnd {
    const char* Name;
    int Signal;
    bool Handler;
    bool IgnoredBefore;
};

void PrintTo(const TSignalEnd& end, std::ostream* out) {
    *out << end.Name;
}

class SignalDuringWrite : public SafeFileRoute, public ::testing::WithParamInterface<TSignalEnd> {};

TEST_P(SignalDuringWrite, LeavesTheTargetAndNoTemporaryFileBehindWhenHandled) {
    const TSignalEnd& end = GetParam();
    Put(dir_ / "click.wav", "earlier take");
    // The signal is raised in a child process, so that the test program survives and can inspect
    // what is left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // This must come before the handlers are installed: the case checks that installing them
        // leaves an ignored signal ignored.
        if (end.IgnoredBefore)
            std::signal(end.Signal, SIG_IGN);
        if (end.Handler)
            RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
        {
            TSafeFileWriter writer((dir_ / "click.wav").string());
            // Exit code 10 marks a failed open or write, 20 a child that outlived the signal.
            if (writer.Open() != 0 || writer.Write("half a take", 11, ENOSPC) != 0)
                std::_Exit(10);
            ::raise(end.Signal);
        } // still alive, as the signal is ignored: the writer gives its file up
        // _Exit leaves without running exit handlers or flushing streams, so the child neither
        // repeats buffered test output nor goes on into the parent's checks.
        std::_Exit(20);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    if (end.IgnoredBefore) {
        ASSERT_TRUE(WIFEXITED(status)) << "an ignored signal stays ignored";
        EXPECT_EQ(WEXITSTATUS(status), 20);
    } else {
        // A handler that removed the file and then called exit would fail here: the parent must
        // see a death by the signal itself.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), end.Signal) << "the process ends by the signal, as by default";
    }
    EXPECT_EQ(Contents(dir_ / "click.wav"), "earlier take");
    // True for TerminateWithoutHandler alone, and there only where the file system has no unnamed
    // files. In the ignored case the writer's destructor cleans up, and an unnamed file vanishes
    // with its process.
    const bool leftover = !unnamed_ && !end.Handler && !end.IgnoredBefore;
    EXPECT_EQ(Names().size(), leftover ? 2u : 1u) << ::testing::PrintToString(Names());
}

INSTANTIATE_TEST_SUITE_P(Ends, SignalDuringWrite,
                         ::testing::Values(TSignalEnd{"InterruptHandled", SIGINT, true, false},
                                           TSignalEnd{"TerminateHandled", SIGTERM, true, false},
                                           TSignalEnd{"HangUpHandled", SIGHUP, true, false},
                                           TSignalEnd{"TerminateWithoutHandler", SIGTERM, false, false},
                                           TSignalEnd{"HangUpIgnoredBefore", SIGHUP, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
