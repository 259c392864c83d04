// Preloaded (LD_PRELOAD) into a program, it makes every folder look like one on a file system without
// unnamed temporary files (FAT, NFS, many FUSE ones): an open with O_TMPFILE fails with EOPNOTSUPP, as
// such a file system answers. Every other open goes to the system unchanged.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static int Unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

static int OpenAt(int folder, const char* path, int flags, va_list args) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || Unnamed(flags))
        mode = va_arg(args, mode_t);
    if (Unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return (int)syscall(SYS_openat, folder, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt(AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt(AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt(folder, path, flags, args);
    va_end(args);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenAt(folder, path, flags, args);
    va_end(args);
    return fd;
}
