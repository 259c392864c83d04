// The player start: a recording stand-in for the desktop's file handler on PATH shows exactly what
// the started program receives.
#include "ChildProcesses.h"
#include "TableFiles.h"
#include "platform/ErrorText.h"
#include "songtable/ProgramStart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace songtable::testing {
namespace {

namespace fs = std::filesystem;

using testsupport::ChildProcesses;
using testsupport::Eventually;
using testsupport::ReadFileBytes;

// Puts an empty bin folder in front of PATH, so a handler that a test links there is found before
// an installed one. The path of the record file reaches the started program through the
// environment, which it inherits.
class PlayerStart : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied at once because a later setenv can invalidate the pointer from
        // getenv. The null check is needed since a std::string must not be built from a null
        // pointer.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directory(dir / "bin");
        record_ = dir / "record";
        ::setenv("RECORD_ARGS_FILE", record_.c_str(), 1);
        ::setenv("PATH", ((dir / "bin").string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("RECORD_ARGS_FILE");
    }

    // A test that skips this call leaves bin empty, which is how the failing starts get a PATH
    // without a handler.
    void InstallHandler() { fs::create_symlink(RECORD_ARGS_EXE, dir / "bin" / PlayerProgram); }

    // The argument list the stand-in received, once it has written it.
    std::vector<std::string> Recorded() {
        // The program runs on its own once it is started, so its record may appear only after
        // StartPlayer has returned. The check is repeated instead of made once.
        EXPECT_TRUE(Eventually([&] { return fs::exists(record_); })) << "the stand-in never ran";
        return testsupport::RecordedArguments(record_);
    }

    void ExpectNoChildLeft() {
        // Retried because the child may still be ending when the test gets here; a single look
        // would fail at random.
        EXPECT_TRUE(Eventually([] { return ChildProcesses().empty(); }))
            << ChildProcesses().size() << " child(ren) left";
    }

    TTempDir dir;
    fs::path record_;
    std::string savedPath_;
};

class HostileName : public PlayerStart, public ::testing::WithParamInterface<std::string> {};

// Each name must arrive unchanged as a single argument, which rules out a shell or a split at
// blanks on the way. Split at blanks, "-v --help.mp3" would arrive as two arguments after the
// program name.
TEST_P(HostileName, ReachesTheHandlerAsOneArgument) {
    InstallHandler();
    const std::string file = GetParam();
    const TProgramStart start = StartPlayer(file);
    EXPECT_EQ(start.Error, 0);
    EXPECT_EQ(start.Message, "");
    // Argument 0 is the program's name, so the list has exactly two entries whatever the file name
    // holds.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{PlayerProgram, file}));
    ExpectNoChildLeft();
    // The path is relative and so refers to the test's working directory, which a shell started by
    // mistake would inherit.
    EXPECT_FALSE(fs::exists("pwned")) << "nothing in the name was run";
}

// The names cover quotes, command substitution, variables, separators, pipes, leading dashes,
// UTF-8, tab and newline, and a wildcard. A shell or an option parser would treat these specially.
INSTANTIATE_TEST_SUITE_P(Names, HostileName,
                         ::testing::Values("/music/07 Title - Band.mp3", "/music/it's a \"quoted\" song.mp3",
                                           "/music/$(touch pwned) `touch pwned` $HOME ${PATH}.mp3",
                                           "/music/a; touch pwned | cat & wait.mp3", "-v --help.mp3",
                                           "--version", "/music/Ärger über Bänd – 曲.mp3",
                                           "/music/tab\there\nnew line.mp3", "/music/*.mp3"));

TEST_F(PlayerStart, TheStartedProgramInheritsNoOpenFile) {
    InstallHandler();
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0); // without close-on-exec on purpose
    const TProgramStart start = StartPlayer("/music/07 Title - Band.mp3");
    EXPECT_EQ(start.Error, 0);
    Recorded();
    EXPECT_EQ(ReadFileBytes(record_.string() + ".fds"), "");
    ::close(pipe[0]);
    ::close(pipe[1]);
    ExpectNoChildLeft();
}

// A start that fails gives the system's text, a carriage return and the command line.
struct TFailedStart {
    const char* Name;
    // Runs after PATH has been narrowed to bin and before the start, and puts there what the case
    // needs.
    std::function<void(const fs::path& bin)> Prepare;
    // The errno value expected in the result, and also the source of the expected message text.
    int Error;
};

// GoogleTest finds this overload through argument-dependent lookup and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const TFailedStart& c, std::ostream* out) {
    *out << c.Name;
}

class FailedStart : public PlayerStart, public ::testing::WithParamInterface<TFailedStart> {};

TEST_P(FailedStart, GivesTheSystemsTextAndTheCommandLine) {
    ::setenv("PATH", (dir / "bin").c_str(), 1); // the handler is found only where the test puts it
    GetParam().Prepare(dir / "bin");
    const std::string file = "/music/it's \"07\".mp3";
    const TProgramStart start = StartPlayer(file);
    // The error number comes back to the caller although it arises while another program is being
    // started.
    EXPECT_EQ(start.Error, GetParam().Error);
    // The quotes inside the file name stay as they are between the added ones; the command line
    // does not escape them.
    EXPECT_EQ(start.Message,
              platform::SystemErrorText(GetParam().Error) + "\r\"xdg-open\" \"/music/it's \"07\".mp3\"");
    ExpectNoChildLeft();
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedStart,
                         ::testing::Values(TFailedStart{"NoHandlerInstalled", [](const fs::path&) {}, ENOENT},
                                           TFailedStart{"HandlerNotExecutable",
                                                        [](const fs::path& bin) {
                                                            std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
                                                            // No execute bit is set for anyone, so the start
                                                            // gives EACCES even for root, who may otherwise pass
                                                            // over file permissions.
                                                            fs::permissions(bin / "xdg-open",
                                                                            fs::perms::owner_read |
                                                                                fs::perms::owner_write);
                                                        },
                                                        EACCES}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlayerStart, TheCommandLineQuotesPlayerAndFile) {
    EXPECT_EQ(PlayerCommandLine("/m/a b.mp3"), "\"xdg-open\" \"/m/a b.mp3\"");
    // An empty argument list names no program, so it is answered with EINVAL.
    EXPECT_EQ(RunCommandLine({}, "nothing").Error, EINVAL);
}

} // namespace
} // namespace songtable::testing
