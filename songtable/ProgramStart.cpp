#include "ProgramStart.h"

#include "platform/ErrorText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace songtable {

namespace {

// Owns the attributes and file actions of one start.
class TSpawnSetup {
public:
    TSpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // The player reads nothing from our terminal and inherits none of our files.
        ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        // Signals we block or ignore are no concern of the player; a session of its own keeps it running
        // when the terminal we were started from closes.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setflags(&attributes_,
                                   POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    ~TSpawnSetup() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Waits for the program's end on a thread of its own, so the program neither waits for the player nor
// leaves a zombie behind it.
void ReapWhenDone(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the player still runs; its exit status stays until our own exit.
    }
}

} // namespace

TProgramStart RunCommandLine(const std::vector<std::string>& arguments, const std::string& commandLine) {
    TProgramStart start;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (arguments.empty()) {
        start.Error = EINVAL;
    } else {
        const TSpawnSetup setup;
        start.Error =
            ::posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
    }
    if (start.Error != 0) {
        start.Message = platform::SystemErrorText(start.Error) + "\r" + commandLine;
        return start;
    }
    ReapWhenDone(pid);
    return start;
}

std::string PlayerCommandLine(const std::string& file) {
    return std::string("\"") + PlayerProgram + "\" \"" + file + "\"";
}

TProgramStart StartPlayer(const std::string& file) {
    return RunCommandLine({PlayerProgram, file}, PlayerCommandLine(file));
}

} // namespace songtable
