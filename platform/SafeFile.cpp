#include "SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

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

} // namespace

TSafeFileWriter::TSafeFileWriter(std::string target, TWriteCall write)
    : target_(std::move(target)), write_(write ? std::move(write) : TWriteCall(&::write)) {}

TSafeFileWriter::~TSafeFileWriter() {
    Discard();
}

int TSafeFileWriter::Open() {
    // Without a name there is nothing to replace, and the temporary file would land elsewhere.
    if (std::filesystem::path(target_).filename().empty())
        return ENOENT;
    for (unsigned attempt = 0;; ++attempt) {
        tempName_ = TempNameFor(target_, attempt);
        fd_ = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST || attempt >= 100) {
            const int error = errno;
            tempName_.clear();
            return error;
        }
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd_, existing.st_mode & 07777);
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
    if (::fsync(fd_) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 || ::rename(tempName_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    tempName_.clear();
    return 0;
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
    return error == 0 ? std::string() : fileName + ": " + std::strerror(error);
}

} // namespace platform
