// Stands in for a program the tests start: writes its argument list (each argument ended by a NUL byte)
// to the file named by RECORD_ARGS_FILE, and the numbers of the descriptors above 2 it was given to
// that name + ".fds". Each file appears whole (written beside it, then renamed).
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void Store(const std::string& name, const std::string& content) {
    const std::string temp = name + ".part";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        std::exit(2);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    std::rename(temp.c_str(), name.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Looked at before anything here opens a file of its own.
    std::string fds;
    for (int fd = 3; fd < 1024; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            fds += std::to_string(fd) + " ";
    const char* record = std::getenv("RECORD_ARGS_FILE");
    if (!record)
        return 2;
    std::string args;
    for (int i = 0; i < argc; ++i)
        args += std::string(argv[i]) + '\0';
    Store(std::string(record) + ".fds", fds);
    Store(record, args);
    return 0;
}
