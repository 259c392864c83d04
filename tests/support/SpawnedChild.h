#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// A child process whose standard output we read through a pipe.
class TChild {
public:
    // `environment`: "NAME=value" entries added to this process's environment for the child.
    // `realtime`: the child runs SCHED_FIFO where this process may give it (else as usual).
    explicit TChild(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                    bool realtime = false) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (realtime) {
            const sched_param param{1};
            posix_spawnattr_setschedpolicy(&attributes, SCHED_FIFO);
            posix_spawnattr_setschedparam(&attributes, &param);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSCHEDULER);
        }
        if (posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0 &&
            (!realtime || posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0))
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~TChild() {
        Stop();
        if (out_ >= 0)
            ::close(out_);
    }
    pid_t Pid() const { return pid_; }
    int Output() const { return out_; }
    // Waits for the end; returns the exit status, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
    }
    // One line of the output (with its line end), or what came before the end or the deadline.
    std::string ReadLine(std::chrono::seconds limit) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (line.empty() || line.back() != '\n') {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd readable{out_, POLLIN, 0};
            char c = 0;
            if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0 || ::read(out_, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }
    // Reads the output until the child closes it or the deadline passes (then the child is killed:
    // a hung player fails the test instead of hanging it).
    std::string ReadAll(std::chrono::seconds limit) {
        std::string text;
        char buffer[4096];
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd readable{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) {
                text += "\n(killed: no end within " + std::to_string(limit.count()) + " s)";
                Stop();
                return text;
            }
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return text;
            text.append(buffer, n);
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

} // namespace testsupport
