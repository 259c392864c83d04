#pragma once

#include <functional>
#include <sys/types.h>

namespace songtable {

// The system calls that move table bytes between memory and disk. Tests replace them to make a step
// fail half way, which real disks do only when they are full or broken.
struct TFileCalls {
    std::function<ssize_t(int fd, void* buffer, size_t count, off_t offset)> Read;
    std::function<ssize_t(int fd, const void* buffer, size_t count)> Write;

    // pread and write.
    static TFileCalls System();
};

} // namespace songtable
