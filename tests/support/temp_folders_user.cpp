// Uses the test programs' temporary folder as a test does and prints its path, then ends as told:
//   temp_folders_user [--no-exit-handlers]
// On the way a forked child exits normally, which must leave the folder to this process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolders.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = testsupport::NewTempFolder("user");
    std::ofstream(folder / "file") << "content";
    const pid_t child = ::fork();
    if (child == 0)
        std::exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!std::filesystem::exists(folder / "file")) {
        std::fputs("the child's exit removed the parent's folder\n", stderr);
        return 3;
    }
    std::printf("%s\n", testsupport::TTempRoot::Path().c_str());
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "--no-exit-handlers") == 0)
        std::_Exit(0);
    return 0;
}
