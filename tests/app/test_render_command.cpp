// The click-track export, run as the user runs it: the real executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ChildProcesses.h"
#include "FileBytes.h"
#include "TempFolders.h"
#include "app/CommandLine.h"
#include "engine/ClickTrackRenderer.h"
#include "engine/MetronomeState.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {

// Outcome of one run through the shell. The status is the exit code, or -1 when the shell's wait
// status does not show a normal exit, so a crash cannot pass for an expected 0 or 2.
struct RunResult {
    int status;
    std::string errors;
};

// Runs the executable to its end through std::system. The arguments are pasted into a shell
// command without quoting, so the shell splits them at spaces: a case is written as one line, and
// a path in it must not hold spaces or shell characters.
RunResult Taktolino(const std::string& args) {
    // One file per test process: ctest runs the tests of this binary in parallel processes.
    const fs::path errFile = testsupport::TTempRoot::Path() / "stderr";
    // Standard error goes to the file that is read back below, standard output is dropped. The
    // file lies in the temporary root and not in the test's dir_, because tests count what is in
    // dir_.
    const std::string command =
        std::string(TAKTOLINO_EXE) + " " + args + " 2>" + errFile.string() + " >/dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(errFile);
    std::string errors((std::istreambuf_iterator<char>(in)), {});
    // Read in full first, then removed, so the next call in this process cannot see the messages
    // of this one.
    fs::remove(errFile);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, errors};
}

// Gives each test a folder of its own and removes it with its contents afterwards. The tests rely
// on it being empty at the start: they check the export's tidiness by counting or listing its
// entries.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::NewTempFolder("render"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

} // namespace

// The cases share one folder, which is checked once after the loop, so a file left by any of them
// fails the test. Usage errors and a target in a folder that does not exist end with the same exit
// code, 2.
TEST_F(RenderCommand, BadArgumentsPrintOneLineExitTwoAndLeaveNoFile) {
    const std::string out = (dir_ / "c.wav").string();
    // Where --metre is absent the metre is 4/4, which makes three accents or a 2+2+3 grouping
    // wrong. The 10000 bars in 7/8 are within the allowed bar count; the size rejects them: 105840
    // frames a beat, 740880 a bar, 7408800000 in all, at 4 bytes each.
    const std::string cases[] = {
        "--render " + out + " --bpm 24 --seconds 1",
        "--render " + out + " --bpm 251 --seconds 1",
        "--render " + out + " --bpm fast --seconds 1",
        "--render " + out + " --bpm 120 --metre 9/8 --seconds 1",
        "--render " + out + " --bpm 120",
        "--render " + out + " --bpm 120 --seconds 1 --bars 2",
        "--render " + out + " --bpm 120 --seconds -3",
        "--render " + out + " --bpm 25 --metre 7/8 --bars 10000", // 29.6 GB: over the WAVE limit
        "--render " + (dir_ / "missing" / "c.wav").string() + " --bpm 120 --seconds 1",
        "--bogus",
        "--render " + out + " --bpm 120 --seconds 1 --subdivide 5",
        "--render " + out + " --bpm 120 --seconds 1 --swing 80",
        "--render " + out + " --bpm 120 --seconds 1 --accents A.N.X.N",
        "--render " + out + " --bpm 120 --seconds 1 --accents A.N.N", // three beats in 4/4
        "--render " + out + " --bpm 120 --seconds 1 --groups 2+2+3",  // a 7/8 grouping in 4/4
        "--render " + out + " --bpm 120 --seconds 1 --sound piano",
        "--render " + out + " --bpm 120 --seconds 1 --volume 101",
        "--render " + out + " --bpm 120 --seconds 1 --level bass=50",
        "--render " + out + " --bpm 120 --seconds 1 --level accent",
        "--render " + out + " --bpm 120 --seconds 1 --count-in 3",
        "--render " + out + " --bpm 120 --seconds 1 --trainer 80:120:-4/2", // the step points away
        "--render " + out + " --bpm 120 --seconds 1 --gap 3",
        "--render " + out + " --bpm 120 --seconds 1 --random-silent-beat x",
        "--render " + out + " --bpm 120 --seconds 1 --trainer",
        "--sound wood",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const RunResult run = Taktolino(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        // rfind with position 0 can match only at the very start, so this is a test for the prefix
        // and does not search the rest of the text.
        EXPECT_EQ(run.errors.rfind("taktolino: ", 0), 0u) << run.errors;
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "no file, not even a temporary one";
}

// 250 BPM divides evenly: 44100 * 60 / 250 = 10584 frames a beat, and 250 beats make exactly 60
// seconds. Every click position can therefore be computed without rounding and compared byte for
// byte.
TEST_F(RenderCommand, RendersOneMinuteAt250BpmWithExactBeatsAndAccents) {
    const fs::path out = dir_ / "c.wav";
    ASSERT_EQ(Taktolino("--render " + out.string() + " --bpm 250 --metre 4/4 --seconds 60").status, 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A 44-byte header, then 4 bytes a frame: two 16-bit samples. This has to be an ASSERT, as the
    // code below reads at fixed offsets up to the last beat.
    ASSERT_EQ(bytes.size(), 44u + 60u * 44100u * 4u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(), [](auto&) { return true; }), 1);

    // The resources are WAVE data too, so their samples also start 44 bytes in. The first 2048
    // bytes of samples, 512 frames, are what is compared as the click.
    const auto high = platform::LoadResource("ClickHigh");
    const auto low = platform::LoadResource("ClickLow");
    ASSERT_TRUE(high && low);
    const char* samples = bytes.data() + 44;
    // Beat n starts at byte n * 42336 of the samples; beats 0, 4, 8 and so on open a 4/4 bar and
    // take the high click, the others the low one.
    for (int beat = 0; beat < 250; ++beat) {
        SCOPED_TRACE(beat);
        const char* click = samples + std::size_t(beat) * 10584 * 4;
        const auto& sound = beat % 4 == 0 ? *high : *low;
        ASSERT_EQ(std::memcmp(click, sound.data() + 44, 2048), 0);
        // Silence between the end of this click and the next one.
        const std::size_t gapEnd = beat < 249 ? 10584 * 4 : 0;
        // For the last beat gapEnd is 0, below the starting index, so the loop does not run: no
        // click follows it.
        for (std::size_t i = 2048; i < gapEnd; ++i)
            ASSERT_EQ(click[i], 0) << "byte " << i;
    }
}

TEST(RenderCommandLine, HelpAndVersionSucceed) {
    EXPECT_EQ(Taktolino("--help").status, 0);
    EXPECT_EQ(Taktolino("--version").status, 0);
}

// The frame limit comes from the 32-bit RIFF size, which counts 36 header bytes and the samples:
// 36 + 1073741814 * 4 = 4294967292 still fits, one frame more would be 4294967296. 2536 bars are
// 1073640960 frames, 2537 are 1074064320. Parsing alone must refuse the latter, before anything is
// written.
TEST(RenderCommandLine, LengthsOverTheWaveLimitAreRejectedWhenParsed) {
    // 25 BPM in 4/4: 423360 frames a bar; a WAVE file holds 1073741814 frames, 2536 such bars.
    auto parse = [](const char* bars) {
        return app::ParseCommandLine({"--render", "x.wav", "--bpm", "25", "--bars", bars});
    };
    EXPECT_EQ(app::ClickTrackFrames(parse("2536")), 2536ull * 423360);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well: it has
    // to name the largest bar count possible at this tempo.
    try {
        parse("2537");
        FAIL() << "2537 bars accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "2537 Takte bei 25 BPM überschreiten die 4 GiB einer WAVE-Datei (höchstens 2536 Takte)");
    }
}

// A target that is a pipe must be written directly. The usual way, a temporary file that takes the
// target's place when complete, would leave a regular file there and the reader without data.
TEST_F(RenderCommand, StreamsToAFifoInPlace) {
    const fs::path fifo = dir_ / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::size_t received = 0;
    // The reader needs its own thread and must start before the program runs: opening a FIFO
    // blocks until the other end is opened too, and Taktolino returns only after the program has
    // ended.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        std::vector<char> block(65536);
        // The last block is usually short: read then fails although bytes arrived, and gcount
        // still reports them. The following read on the failed stream gets 0 bytes and ends the
        // loop.
        while (in.read(block.data(), block.size()) || in.gcount() > 0)
            received += in.gcount();
    });
    const RunResult run = Taktolino("--render " + fifo.string() + " --bpm 120 --seconds 2");
    // The join comes before received is looked at, as the reader thread writes it without a lock.
    // The reader finishes when the program has closed its end of the pipe.
    reader.join();
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(received, 44u + 2u * 44100u * 4u);
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe is not replaced by a file";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file";
}

// A write call that takes at most 1000 bytes at a time, as a pipe or a full disk may: the file still
// comes out whole, byte for byte the same as with whole writes. And the export leaves the program's
// metronome as it was.
TEST_F(RenderCommand, PartialWritesAreContinuedAndTheLiveStateIsLeftAlone) {
    // These values differ from what the request below uses, such as 60 against 200 BPM, so an
    // export that worked on the shared state would show in the checks at the end.
    engine::Set(engine::BPM, 60);
    engine::Set(engine::CurrentBeat, 3);
    engine::Set(engine::MetronomeRunning, true);
    engine::FrameCounter.store(12345);

    // 200 BPM in three beats, 132317 frames. A beat is 13230 frames, so the track stops 17 frames
    // into the eleventh beat: the length asked for holds even where it cuts a beat.
    const engine::TClickTrackRequest request{200, 3, 3 * 44100 + 17};
    const fs::path whole = dir_ / "whole.wav", partial = dir_ / "partial.wav";
    // WriteClickTrack returns the error text, and an empty string means success. Without a third
    // argument it uses its own way of writing.
    ASSERT_EQ(engine::WriteClickTrack(whole.string(), request), "");
    int calls = 0;
    ASSERT_EQ(engine::WriteClickTrack(partial.string(), request,
                                      [&](int fd, const void* data, std::size_t size) {
                                          ++calls;
                                          return ::write(fd, data, std::min<std::size_t>(size, 1000));
                                      }),
              "");
    // The file has 529312 bytes, so at most 1000 a call needs at least 530 calls. The count proves
    // that the function passed in was used and called again after each short write.
    EXPECT_GT(calls, 500);
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(bytes(whole).size(), 44u + request.Frames * 4);
    // Compared as a bool, so that a difference does not print half a megabyte of binary data.
    EXPECT_TRUE(bytes(whole) == bytes(partial));

    EXPECT_EQ(engine::Get(engine::BPM), 60);
    EXPECT_EQ(engine::Get(engine::CurrentBeat), 3);
    EXPECT_TRUE(engine::Get(engine::MetronomeRunning));
    EXPECT_EQ(engine::FrameCounter.load(), 12345u);
    // The metronome state belongs to the whole process and would reach later tests run in it.
    engine::ResetMetronomeState();
}

// The option sets a flag and still opens the window. It does not make the render options valid on
// their own: --bpm without --render is refused as before.
TEST(RenderCommandLine, SongPageOptionOnlyKeepsTheSongTab) {
    const app::TCommandLine plain = app::ParseCommandLine({});
    const app::TCommandLine withSongs = app::ParseCommandLine({"--song-page"});
    EXPECT_FALSE(plain.SongPage);
    EXPECT_TRUE(withSongs.SongPage);
    EXPECT_EQ(withSongs.Action, app::TCommandLine::TAction::RunWindow);
    EXPECT_THROW(app::ParseCommandLine({"--song-page", "--bpm", "120"}), std::invalid_argument);
}

namespace {

// Every name in the folder.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorted, two lists of the same folder can be
    // compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// The file a process is writing in a folder, seen through its open descriptors: the name the
// descriptor stands for (" (deleted)" at its end for a file without a name) and its size so far.
struct TFileBeingWritten {
    std::string Link;
    uintmax_t Size = 0;
};

// Returns the first open descriptor that is a regular file below the folder, or nothing, also when
// the process has no readable descriptor list any more. The slash after the folder name keeps a
// neighbour such as render10 from matching render1.
std::optional<TFileBeingWritten> FileBeingWritten(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string link = fs::read_symlink(fd.path(), error).string();
        struct stat info {};
        // The stat goes through the /proc entry and not through the link's text, because that
        // reaches the open file itself, even one without a name in any folder.
        if (!error && link.rfind(folder.string() + "/", 0) == 0 && ::stat(fd.path().c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            return TFileBeingWritten{link, static_cast<uintmax_t>(info.st_size)};
    }
    return std::nullopt;
}

// Starts the program with extra environment entries; its standard error goes to `errors`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
            const fs::path& errors) {
    // The program is started directly and not through a shell, so the returned pid is its own and
    // a signal sent to it meets the export. The caller has to wait for the pid. It is -1 when the
    // start failed.
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // An inherited variable is left out if the extra entries set the same name. With two
        // entries of one name it would be unclear which of them the program sees.
        if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(),
                         [&](const std::string& extra) { return extra.rfind(name + "=", 0) == 0; }))
            environment.push_back(text);
    }
    std::vector<char*> argv{const_cast<char*>(TAKTOLINO_EXE)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // These are pointers into the strings of args and environment, so both must stay unchanged
    // until posix_spawn has returned. Both arrays end with a null pointer, as it requires.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, TAKTOLINO_EXE, &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An hour's track (635 MB) stopped by a signal while it is being written.
struct TInterruption {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must be unique in the suite.
    const char* Name;
    int Signal;
    bool UnnamedFiles; // false: as on FAT or NFS, played by a preloaded library
    // An earlier file stands at the target and must survive the interruption unchanged.
    bool TargetExists;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TInterruption. Without it a failure would print the struct as raw bytes.
void PrintTo(const TInterruption& interruption, std::ostream* out) {
    *out << interruption.Name;
}

class InterruptedRender : public RenderCommand, public ::testing::WithParamInterface<TInterruption> {};

// Starts a long export, stops it with SIGSTOP once data is flowing, looks at the folder and the
// open file, then sends the signal under test and lets it go on. The checks come after the process
// is gone, so that a failed one leaves no stopped child behind.
TEST_P(InterruptedRender, EndsByTheSignalAndLeavesTheFolderAsItWas) {
    const TInterruption& interruption = GetParam();
    // Tries whether this file system offers unnamed files. The probe never has a name, so closing
    // it leaves nothing in the folder. Cases that go without such files run in any event.
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0)
        ::close(probe);
    else if (interruption.UnnamedFiles)
        GTEST_SKIP() << "the file system of " << dir_ << " has no unnamed files";
    const fs::path target = dir_ / "click.wav";
    if (interruption.TargetExists)
        std::ofstream(target, std::ios::binary) << "earlier take";
    const auto before = Names(dir_);

    std::vector<std::string> environment;
    if (!interruption.UnnamedFiles) {
        const char* preloaded = std::getenv("LD_PRELOAD");
        // The test's library goes first, so its functions are found before others. One that was
        // already preloaded is kept after it, separated by a colon.
        environment.push_back(std::string("LD_PRELOAD=") + NO_UNNAMED_FILES +
                              (preloaded && *preloaded ? std::string(":") + preloaded : ""));
    }
    // Outside dir_, as it would otherwise appear in the folder listings that are compared.
    const fs::path errors = testsupport::TTempRoot::Path() / "render-errors";
    const pid_t pid =
        Spawn({"--render", target.string(), "--bpm", "120", "--seconds", "3600"}, environment, errors);
    ASSERT_GT(pid, 0);

    // Some megabytes in, the program is held still, so that the signal surely meets the write: the
    // whole track takes well under a second.
    const bool started = testsupport::Eventually([&] {
        // More than 4 MiB must have been written, so the signal comes well after the header and
        // long before the 635 MB are complete.
        const auto writing = FileBeingWritten(pid, dir_);
        return writing && writing->Size > (4u << 20);
    });
    ::kill(pid, SIGSTOP);
    int status = 0;
    // WUNTRACED makes this return when the process has stopped, and also if it ended before the
    // stop. From here on it no longer moves, so the size and the listing taken next belong to the
    // same moment.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    const std::optional<TFileBeingWritten> writing = FileBeingWritten(pid, dir_);
    const auto whileWriting = Names(dir_);
    ::kill(pid, interruption.Signal);
    ::kill(pid, SIGCONT);
    // Only a stopped process has an end still to wait for. If it had ended, the first waitpid
    // already collected it and status holds the result; a second call would fail.
    if (WIFSTOPPED(status)) {
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    const std::string errorText = testsupport::ReadFileBytes(errors);
    fs::remove(errors);
    // Shows that the interruption was a real one: enough was written, the file was still open at
    // the stop, and it was shorter than the whole track. Otherwise the checks below would prove
    // nothing.
    ASSERT_TRUE(started && writing && writing->Size < 44u + 3600u * 44100u * 4u)
        << "the signal did not come half way through the write; standard error: " << errorText;

    // The process must die of the signal itself. A handler that tidies up and then calls exit,
    // even with a code such as 130, does not pass, since the parent could not see the signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == interruption.Signal)
        << "status " << status << "; standard error: " << errorText;
    EXPECT_EQ(errorText, "");
    EXPECT_EQ(Names(dir_), before) << "no temporary file";
    if (interruption.TargetExists) {
        EXPECT_EQ(testsupport::ReadFileBytes(target), "earlier take");
    }

    // How it was written: without a name where the file system offers that, else under a hidden one.
    const bool unnamed = writing->Link.ends_with(" (deleted)");
    EXPECT_EQ(unnamed, interruption.UnnamedFiles) << writing->Link;
    // While writing, an unnamed file adds nothing to the listing; the fallback adds exactly one
    // name, which the comparison with before has shown to be gone again.
    EXPECT_EQ(whileWriting.size(), before.size() + (unnamed ? 0 : 1)) << writing->Link;
}

// SIGKILL appears only with unnamed files: it cannot be caught, so no code of the program could
// remove a named temporary file, while the kernel frees an unnamed one by itself.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRender,
                         ::testing::Values(TInterruption{"InterruptNewFile", SIGINT, true, false},
                                           TInterruption{"TerminateOverAnEarlierTake", SIGTERM, true, true},
                                           TInterruption{"KillOverAnEarlierTake", SIGKILL, true, true},
                                           TInterruption{"InterruptWithoutUnnamedFiles", SIGINT, false, true},
                                           TInterruption{"TerminateWithoutUnnamedFiles", SIGTERM, false,
                                                         false},
                                           TInterruption{"HangUpWithoutUnnamedFiles", SIGHUP, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

// One command line and the exact text of the exception it must cause. The text has no "taktolino:
// " in front, unlike the line on standard error.
struct TBadArguments {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

class BadArguments : public ::testing::TestWithParam<TBadArguments> {};

// Calls the parser in this process, without the executable. The whole message is compared, so a
// changed wording or umlaut encoding fails here.
TEST_P(BadArguments, AreToldInGerman) {
    try {
        app::ParseCommandLine(GetParam().Args);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

// "-3" after --seconds must be taken as its value and judged by range, not mistaken for an option.
// A missing length gets the same message that asks for exactly one of --seconds and --bars.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadArguments,
    ::testing::Values(
        TBadArguments{"tempoTooHigh",
                      {"--render", "x.wav", "--bpm", "251", "--seconds", "1"},
                      "Tempo '251' liegt nicht zwischen 25 und 250 BPM"},
        TBadArguments{"unknownMetre",
                      {"--render", "x.wav", "--bpm", "120", "--metre", "9/8", "--seconds", "1"},
                      "unbekanntes Taktmaß '9/8' (3/4, 4/4, 5/4, 6/8 oder 7/8)"},
        TBadArguments{"negativeLength",
                      {"--render", "x.wav", "--bpm", "120", "--seconds", "-3"},
                      "Länge '-3' muss über 0 und höchstens 3600 Sekunden sein"},
        TBadArguments{"noBars",
                      {"--render", "x.wav", "--bpm", "120", "--bars", "0"},
                      "Taktzahl '0' muss zwischen 1 und 10000 liegen"},
        TBadArguments{"noLength",
                      {"--render", "x.wav", "--bpm", "120"},
                      "--render braucht genau eine der Optionen --seconds und --bars"},
        TBadArguments{"noTempo", {"--render", "x.wav", "--seconds", "1"}, "--render braucht --bpm"},
        TBadArguments{"renderWithoutFile", {"--render"}, "--render braucht einen Wert"},
        TBadArguments{"tempoWithoutRender",
                      {"--bpm", "120"},
                      "--bpm, --metre, --seconds und --bars gehören zu --render"},
        TBadArguments{"unknownOption", {"--bogus"}, "unbekannte Option '--bogus' (siehe --help)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The practice options set the configuration the live click would have with the same choices.
TEST(RenderCommandLine, PracticeOptionsSetTheLiveConfiguration) {
    // The two --level options add up: the second must not reset the first. --gap and
    // --random-silent-beat likewise fill different fields of the same gap settings.
    const app::TCommandLine command = app::ParseCommandLine({"--render",
                                                             "x.wav",
                                                             "--bpm",
                                                             "90",
                                                             "--metre",
                                                             "7/8",
                                                             "--bars",
                                                             "3",
                                                             "--subdivide",
                                                             "swing",
                                                             "--swing",
                                                             "70",
                                                             "--accents",
                                                             "A.N.N.S.N.N.N",
                                                             "--groups",
                                                             "2+2+3",
                                                             "--sound",
                                                             "tick",
                                                             "--volume",
                                                             "80",
                                                             "--level",
                                                             "Subdivision=30",
                                                             "--level",
                                                             "countin=50",
                                                             "--count-in",
                                                             "2",
                                                             "--trainer",
                                                             "80:120:+4/2:ramp:stop",
                                                             "--gap",
                                                             "3:1",
                                                             "--random-silent-beat",
                                                             "42"});
    rhythm::TPracticeConfig expected;
    expected.Rhythm.Subdivision = rhythm::TSubdivision::Swing;
    expected.Rhythm.SwingPercent = 70;
    // The accents and the grouping are merged. 2+2+3 starts groups on beats 1, 3 and 5: beats 3
    // and 5 turn from Normal to Group, beat 1 keeps its Accent, and the silent beat 4 stays
    // silent.
    expected.Rhythm.Accents.Set(7, {rhythm::TBeatAccent::Accent, rhythm::TBeatAccent::Normal,
                                    rhythm::TBeatAccent::Group, rhythm::TBeatAccent::Silent,
                                    rhythm::TBeatAccent::Group, rhythm::TBeatAccent::Normal,
                                    rhythm::TBeatAccent::Normal});
    expected.Rhythm.Sound = rhythm::TSoundSet::Tick;
    expected.Rhythm.MasterLevel = 80;
    expected.Rhythm.Levels = {100, 100, 100, 30, 50};
    expected.Routines.CountInBars = 2;
    expected.Routines.Trainer = {true, rhythm::TTrainerMode::Ramp, 80, 120, 4, 2, rhythm::TTrainerEnd::Stop};
    expected.Routines.Gap = {3, 1, true, 42};
    EXPECT_TRUE(command.Practice == expected);
    // The request's own frame count is 0, as the three bars decide the length. The configuration
    // is passed along because it can change the length, for instance through the count-in.
    EXPECT_EQ(app::ClickTrackFrames(command), engine::ClickTrackBarFrames({90, 7, 0, expected}, 3));
    EXPECT_TRUE(app::ParseCommandLine({"--render", "x.wav", "--bpm", "90", "--seconds", "1"}).Practice ==
                rhythm::TPracticeConfig{})
        << "without the options the plain click";
}

// The executable with the options writes what the renderer makes of the configuration they stand for.
TEST_F(RenderCommand, OptionsRenderTheConfiguredClick) {
    const fs::path out = dir_ / "p.wav";
    const RunResult run =
        Taktolino("--render " + out.string() +
                  " --bpm 133 --metre 5/4 --bars 4 --subdivide 3 --accents A.N.S.G.N --sound wood"
                  " --volume 80 --count-in 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    rhythm::TPracticeConfig config;
    config.Rhythm.Subdivision = rhythm::TSubdivision::Triplets;
    config.Rhythm.Accents.Set(5, {rhythm::TBeatAccent::Accent, rhythm::TBeatAccent::Normal,
                                  rhythm::TBeatAccent::Silent, rhythm::TBeatAccent::Group,
                                  rhythm::TBeatAccent::Normal});
    config.Rhythm.Sound = rhythm::TSoundSet::Wood;
    config.Rhythm.MasterLevel = 80;
    config.Routines.CountInBars = 1;
    // 2646000 / 133 is about 19894.74, and each beat is rounded to 19895 whole frames. The total
    // is therefore 497375 and not the 497368 that rounding once at the end would give. The
    // count-in comes on top of the four bars asked for.
    const uint64_t frames = 5 * 5 * 19895; // a count-in bar and four bars of 2646000 / 133 frames a beat
    std::string expected;
    ASSERT_TRUE(
        engine::RenderClickTrack({133, 5, frames, config}, [&](const int16_t* samples, std::size_t n) {
            // n counts frames, not single int16_t values, hence 4 bytes for each.
            expected.append(reinterpret_cast<const char*>(samples), n * 4);
            return true;
        }));
    // An ASSERT, because compare from position 44 throws if the file is shorter than its header.
    ASSERT_EQ(bytes.size(), 44 + expected.size());
    EXPECT_TRUE(bytes.compare(44, std::string::npos, expected) == 0);
    // Two silent tracks would be equal as well, so at least one sample must not be zero.
    EXPECT_NE(expected.find_first_not_of('\0'), std::string::npos);
}
