#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The result of a file operation on a name that exists but is neither a regular file nor a folder
// (a FIFO, a device or a socket): such a file is never opened for reading or replaced. Negative, so it
// cannot be mistaken for one of the system's error numbers. A folder gives EISDIR.
inline constexpr int NotARegularFile = -2;

// The reason for a failed file operation, in German: the system's text for an error number
// (SystemErrorText), or ours for NotARegularFile.
std::string FileErrorText(int error);

// The name a file name finally stands for once symbolic links are followed: the link's target and, if
// that is a link again, its target, and so on, up to the first name that is not a link or does not
// exist. Folders on the way are left as written; only the file's own name is resolved. 0, or ELOOP
// for a chain of links that does not end.
int ResolveFileLinks(const std::string& fileName, std::string& resolved);

// Replaces a file only once all of its new content is on disk: the bytes go to a temporary file in the
// folder of the file the name finally stands for (a symbolic link stays a link and its target gets the
// new content), which is renamed over it by Commit; then the folder is synced too, so the rename
// itself survives a crash. Until the rename, and whenever a step fails, the target stays as it was.
// The temporary file has no name while it is written where the file system offers that (O_TMPFILE):
// a process that ends before Commit, however it ends, leaves nothing behind. Elsewhere it is a hidden
// name beside the target, removed when it is not committed, and by RemoveTemporaryFilesOnSignals when
// the process is ended by a signal. A target that exists and is not a regular file is refused. The
// replacement keeps the permissions of the file it replaces, and its owner and group as far as the
// system permits.
class TSafeFileWriter {
public:
    // The write call; tests pass one that fails half way, as real disks do only when full or broken.
    using TWriteCall = std::function<ssize_t(int fd, const void* buffer, std::size_t count)>;
    // The sync call (fsync) for the file and then its folder; tests pass one that watches them.
    using TSyncCall = std::function<int(int fd)>;

    explicit TSafeFileWriter(std::string target, TWriteCall write = {}, TSyncCall sync = {});
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Creates the temporary file; 0, NotARegularFile, EISDIR, or the system's error number.
    int Open();
    // Writes one block in one call: 0, `shortWriteResult` when fewer bytes were taken, or the system's
    // error number.
    int Write(const void* data, std::size_t size, int shortWriteResult);
    // Flushes, names the file if it has no name yet, closes it, renames it over the target and syncs
    // the folder; 0 or the system's error number.
    // A failing folder sync is reported although the file has been replaced: its new content may not
    // survive a crash.
    int Commit();

private:
    bool OpenUnnamed();
    int OpenNamed();
    int NameUnnamed();
    // Calls `make` (which creates tempName_ and returns false with errno on failure) on fresh hidden
    // names beside the target until one is free; 0 or the system's error number.
    int WithFreshTempName(const std::function<bool()>& make);
    void Discard();

    std::string target_; // as given; the name finally written is resolved by Open
    TWriteCall write_;
    TSyncCall sync_;
    std::string finalName_;
    std::string tempName_; // while the temporary file has a name
    int pendingSlot_ = -1; // where a signal handler finds tempName_, or -1
    int fd_ = -1;
};

// For a program that lets these signals end it (the click-track export): each of them whose action is
// the default one gets a handler that removes the named temporary files of the writers not yet
// committed and then ends the process by the same signal, as the default action would have. A signal
// the process ignores stays ignored. Threads: the main thread, before the writers start.
void RemoveTemporaryFilesOnSignals(std::initializer_list<int> signals);

// Replaces the file with the bytes, or leaves it as it was. Returns an error text naming the file and
// the reason, empty on success.
std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes);

// Reads a whole regular file (following symbolic links). Checks the kind of file before opening it, so
// a FIFO or a device is refused rather than opened: opening one may block for ever or act on the
// device. 0, ENOENT, EISDIR, NotARegularFile, or the system's error number.
int ReadRegularFile(const std::string& fileName, std::string& bytes);

} // namespace platform
