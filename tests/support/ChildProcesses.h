#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "FileBytes.h"

namespace testsupport {

// The processes whose parent is this test, with their state letter (Z for a zombie).
inline std::vector<std::pair<pid_t, char>> ChildProcesses() {
    std::vector<std::pair<pid_t, char>> children;
    DIR* proc = ::opendir("/proc");
    while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
        const std::string stat = ReadFileBytes(std::filesystem::path("/proc") / entry->d_name / "stat");
        // pid (name) state ppid …; the name may hold blanks and parentheses, so read after the last ')'.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid())
            children.emplace_back(std::atoi(entry->d_name), state);
    }
    if (proc)
        ::closedir(proc);
    return children;
}

// Waits, within a bound generous enough for a loaded machine, until the condition holds.
template <typename Condition> bool Eventually(Condition condition) {
    using namespace std::chrono_literals;
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms))
        if (condition())
            return true;
    return condition();
}

// The argument list that the recording stand-in (tests/songtable/record_args.cpp) wrote: each argument
// ended by a NUL byte.
inline std::vector<std::string> RecordedArguments(const std::filesystem::path& record) {
    std::vector<std::string> args;
    std::istringstream in(ReadFileBytes(record));
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    return args;
}

} // namespace testsupport
