#include "SafeFile.h"

#include "ErrorText.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
    for (unsigned attempt = 0;; ++attempt) {
        tempName_ = TempNameFor(finalName_, attempt);
        fd_ = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST || attempt >= 100) {
            const int error = errno;
            tempName_.clear();
            return error;
        }
    }
    if (exists) {
        // Owner and group as far as permitted: another user's file keeps at least its group when we
        // belong to it. Before the mode, because a change of owner clears the set-ID bits.
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        ::fchmod(fd_, existing.st_mode & 07777);
    }
    return 0;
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
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 || ::rename(tempName_.c_str(), finalName_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    tempName_.clear();
    return SyncFolderOf(finalName_, sync_);
}

void TSafeFileWriter::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty())
        ::unlink(tempName_.c_str());
    tempName_.clear();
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
