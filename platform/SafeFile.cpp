#include "SafeFile.h"

#include "ErrorText.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Like the system's own limit on links followed while resolving one name.
constexpr int MaxLinkHops = 40;

std::string TempNameFor(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, falsely) on one long chain of `+`.
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += '-';
    name += std::to_string(attempt);
    return (path.parent_path() / name).string();
}

// 0 when the name is missing or a regular file, EISDIR for a folder, NotARegularFile for the rest.
int KindError(mode_t mode) {
    if (S_ISDIR(mode))
        return EISDIR;
    return S_ISREG(mode) ? 0 : NotARegularFile;
}

// The named temporary files of writers not yet committed, where a signal handler can read them: fixed
// slots, as a handler may not allocate or lock. A slot is free, claimed while its name is being copied
// in, and named once a handler may remove the name. More writers at once than slots is harmless:
// those go unregistered and are only cleaned up by their own failure paths.
enum : int { SlotFree, SlotClaimed, SlotNamed };
struct TPendingName {
    std::atomic<int> State{SlotFree};
    char Name[PATH_MAX];
};
TPendingName PendingNames[8];
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

int ClaimPendingName(const std::string& name) {
    if (name.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(PendingNames)); ++slot) {
        int expected = SlotFree;
        if (PendingNames[slot].State.compare_exchange_strong(expected, SlotClaimed)) {
            std::memcpy(PendingNames[slot].Name, name.c_str(), name.size() + 1);
            PendingNames[slot].State.store(SlotNamed);
            return slot;
        }
    }
    return -1;
}

void ReleasePendingName(int& slot) {
    if (slot >= 0)
        PendingNames[slot].State.store(SlotFree);
    slot = -1;
}

// Async-signal-safe: unlink, sigaction and raise only.
void RemovePendingNamesAndEnd(int signal) {
    for (TPendingName& pending : PendingNames)
        if (pending.State.load() == SlotNamed)
            ::unlink(pending.Name);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    // Delivered with the default action as soon as this handler returns and unblocks it.
    ::raise(signal);
}

// Syncs the folder that holds the file, so that a rename into it is on disk too.
int SyncFolderOf(const std::string& fileName, const TSafeFileWriter::TSyncCall& sync) {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int synced = sync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; there is nothing more to do on them.
    return synced == 0 || error == EINVAL ? 0 : error;
}

} // namespace

std::string FileErrorText(int error) {
    if (error == NotARegularFile)
        return "Keine gewöhnliche Datei, sondern eine FIFO, ein Gerät oder ein Socket";
    return SystemErrorText(error);
}

int ResolveFileLinks(const std::string& fileName, std::string& resolved) {
    std::filesystem::path current(fileName);
    std::vector<char> target(PATH_MAX + 1);
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = current.string();
            return 0;
        }
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) >= target.size())
            return ENAMETOOLONG;
        const std::filesystem::path link(std::string(target.data(), static_cast<std::size_t>(length)));
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return ELOOP;
}

TSafeFileWriter::TSafeFileWriter(std::string target, TWriteCall write, TSyncCall sync)
    : target_(std::move(target)), write_(write ? std::move(write) : TWriteCall(&::write)),
      sync_(sync ? std::move(sync) : TSyncCall(&::fsync)) {}

TSafeFileWriter::~TSafeFileWriter() {
    Discard();
}

int TSafeFileWriter::Open() {
    // Without a name there is nothing to replace, and the temporary file would land elsewhere.
    if (std::filesystem::path(target_).filename().empty())
        return ENOENT;
    if (const int error = ResolveFileLinks(target_, finalName_); error != 0)
        return error;
    if (std::filesystem::path(finalName_).filename().empty())
        return ENOENT;
    struct stat existing {};
    const bool exists = ::stat(finalName_.c_str(), &existing) == 0;
    // Renaming over a FIFO or a device would swap it for a regular file (as root even /dev/null).
    if (exists)
        if (const int error = KindError(existing.st_mode); error != 0)
            return error;
    if (!OpenUnnamed())
        if (const int error = OpenNamed(); error != 0)
            return error;
    if (exists) {
        // Owner and group as far as permitted: another user's file keeps at least its group when we
        // belong to it. Before the mode, because a change of owner clears the set-ID bits.
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        ::fchmod(fd_, existing.st_mode & 07777);
    }
    return 0;
}

bool TSafeFileWriter::OpenUnnamed() {
    // Naming the file at the end goes through its /proc link (linking by descriptor alone takes a
    // privilege); without /proc the file gets its name from the start.
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
    std::filesystem::path folder = std::filesystem::path(finalName_).parent_path();
    if (folder.empty())
        folder = ".";
    // File systems without unnamed files (FAT, NFS, many FUSE ones) refuse this; any failure is met
    // again, and reported, by the named way.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

int TSafeFileWriter::OpenNamed() {
    return WithFreshTempName([this] {
        fd_ = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    });
}

// Gives the unnamed file a hidden name beside the target, as the rename needs one: a file cannot be
// linked over an existing name.
int TSafeFileWriter::NameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return WithFreshTempName([&] {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

int TSafeFileWriter::WithFreshTempName(const std::function<bool()>& make) {
    for (unsigned attempt = 0;; ++attempt) {
        tempName_ = TempNameFor(finalName_, attempt);
        // Registered first: a signal right after `make` finds the name.
        pendingSlot_ = ClaimPendingName(tempName_);
        if (make())
            return 0;
        const int error = errno;
        ReleasePendingName(pendingSlot_);
        tempName_.clear();
        if (error != EEXIST || attempt >= 100)
            return error;
    }
}

int TSafeFileWriter::Write(const void* data, std::size_t size, int shortWriteResult) {
    ssize_t written;
    do
        written = write_(fd_, data, size);
    while (written < 0 && errno == EINTR);
    if (written < 0)
        return errno;
    return static_cast<std::size_t>(written) == size ? 0 : shortWriteResult;
}

int TSafeFileWriter::Commit() {
    if (sync_(fd_) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    if (tempName_.empty())
        if (const int error = NameUnnamed(); error != 0) {
            Discard();
            return error;
        }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 || ::rename(tempName_.c_str(), finalName_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    ReleasePendingName(pendingSlot_);
    tempName_.clear();
    return SyncFolderOf(finalName_, sync_);
}

void TSafeFileWriter::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty())
        ::unlink(tempName_.c_str());
    ReleasePendingName(pendingSlot_);
    tempName_.clear();
}

void RemoveTemporaryFilesOnSignals(std::initializer_list<int> signals) {
    for (const int signal : signals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = RemovePendingNamesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes) {
    TSafeFileWriter writer(fileName);
    int error = writer.Open();
    if (error == 0)
        error = writer.Write(bytes.data(), bytes.size(), ENOSPC);
    if (error == 0)
        error = writer.Commit();
    return error == 0 ? std::string() : fileName + ": " + FileErrorText(error);
}

int ReadRegularFile(const std::string& fileName, std::string& bytes) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return errno;
    if (const int error = KindError(info.st_mode); error != 0)
        return error;
    // Should the name have become a FIFO since the check, opening it without delay cannot block.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    int error = ::fstat(fd, &info) != 0 ? errno : KindError(info.st_mode);
    std::string content;
    char block[65536];
    while (error == 0) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0)
            break;
        if (got > 0)
            content.append(block, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error == 0)
        bytes = std::move(content);
    return error;
}

} // namespace platform
