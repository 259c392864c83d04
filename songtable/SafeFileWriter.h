#pragma once

#include "FileCalls.h"

#include <cstddef>
#include <string>

namespace songtable {

// Replaces a file only once all of its new content is on disk: the bytes go to a temporary file in the
// target's folder, which is renamed over the target by Commit. Until then, and whenever a step fails,
// the target stays as it was; a temporary file that was not committed is removed.
class TSafeFileWriter {
public:
    TSafeFileWriter(std::string target, TFileCalls calls);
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
    TFileCalls calls_;
    std::string tempName_;
    int fd_ = -1;
};

} // namespace songtable
