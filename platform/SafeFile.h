#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Replaces a file only once all of its new content is on disk: the bytes go to a temporary file in the
// target's folder, which is renamed over the target by Commit. Until then, and whenever a step fails,
// the target stays as it was; a temporary file that was not committed is removed. The replacement keeps
// the permissions of the file it replaces.
class TSafeFileWriter {
public:
    // The write call; tests pass one that fails half way, as real disks do only when full or broken.
    using TWriteCall = std::function<ssize_t(int fd, const void* buffer, std::size_t count)>;

    explicit TSafeFileWriter(std::string target, TWriteCall write = {});
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Creates the temporary file; 0 or the system's error number.
    int Open();
    // Writes one block in one call: 0, `shortWriteResult` when fewer bytes were taken, or the system's
    // error number.
    int Write(const void* data, std::size_t size, int shortWriteResult);
    // Flushes, closes and renames over the target; 0 or the system's error number.
    int Commit();

private:
    void Discard();

    std::string target_;
    TWriteCall write_;
    std::string tempName_;
    int fd_ = -1;
};

// Replaces the file with the bytes, or leaves it as it was. Returns an error text naming the file and
// the reason, empty on success.
std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes);

} // namespace platform
