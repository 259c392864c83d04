/*
 * Points descriptor 2 at a temporary file and keeps a duplicate of the old target; the first
 * Text() or the destructor puts that back, which ends the capture.
 */
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testsupport {

// Everything written to file descriptor 2 while it lives, from any library and thread.
class TStderrCapture {
public:
    TStderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    ~TStderrCapture() {
        Restore();
        std::fclose(file_);
    }

    std::string Text() {
        Restore();
        std::rewind(file_);
        std::string text;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            text.append(buffer, n);
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0)
            return;
        // Text still buffered in stderr must reach the temporary file before descriptor 2 changes
        // back.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

} // namespace testsupport
