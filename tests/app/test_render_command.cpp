// The click-track export, run as the user runs it: the real executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status;
    std::string errors;
};

RunResult Taktolino(const std::string& args) {
    // One file per test process: ctest runs the tests of this binary in parallel processes.
    const fs::path errFile = fs::temp_directory_path() / ("taktolino-stderr-" + std::to_string(::getpid()));
    const std::string command =
        std::string(TAKTOLINO_EXE) + " " + args + " 2>" + errFile.string() + " >/dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(errFile);
    std::string errors((std::istreambuf_iterator<char>(in)), {});
    fs::remove(errFile);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, errors};
}

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("taktolino-render-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

} // namespace

TEST_F(RenderCommand, BadArgumentsPrintOneLineExitTwoAndLeaveNoFile) {
    const std::string out = (dir_ / "c.wav").string();
    const std::string cases[] = {
        "--render " + out + " --bpm 24 --seconds 1",
        "--render " + out + " --bpm 251 --seconds 1",
        "--render " + out + " --bpm fast --seconds 1",
        "--render " + out + " --bpm 120 --metre 9/8 --seconds 1",
        "--render " + out + " --bpm 120",
        "--render " + out + " --bpm 120 --seconds 1 --bars 2",
        "--render " + out + " --bpm 120 --seconds -3",
        "--render " + (dir_ / "missing" / "c.wav").string() + " --bpm 120 --seconds 1",
        "--bogus",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const RunResult run = Taktolino(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("taktolino: ", 0), 0u) << run.errors;
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "no file, not even a temporary one";
}

TEST_F(RenderCommand, RendersOneMinuteAt250BpmWithExactBeatsAndAccents) {
    const fs::path out = dir_ / "c.wav";
    ASSERT_EQ(Taktolino("--render " + out.string() + " --bpm 250 --metre 4/4 --seconds 60").status, 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44u + 60u * 44100u * 4u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(), [](auto&) { return true; }), 1);

    const auto high = platform::LoadResource("ClickHigh");
    const auto low = platform::LoadResource("ClickLow");
    ASSERT_TRUE(high && low);
    const char* samples = bytes.data() + 44;
    for (int beat = 0; beat < 250; ++beat) {
        SCOPED_TRACE(beat);
        const char* click = samples + std::size_t(beat) * 10584 * 4;
        const auto& sound = beat % 4 == 0 ? *high : *low;
        ASSERT_EQ(std::memcmp(click, sound.data() + 44, 2048), 0);
        // Silence between the end of this click and the next one.
        const std::size_t gapEnd = beat < 249 ? 10584 * 4 : 0;
        for (std::size_t i = 2048; i < gapEnd; ++i)
            ASSERT_EQ(click[i], 0) << "byte " << i;
    }
}

TEST(RenderCommandLine, HelpAndVersionSucceed) {
    EXPECT_EQ(Taktolino("--help").status, 0);
    EXPECT_EQ(Taktolino("--version").status, 0);
}

TEST(RenderCommandLine, SongPageOptionOnlyKeepsTheSongTab) {
    const app::TCommandLine plain = app::ParseCommandLine({});
    const app::TCommandLine withSongs = app::ParseCommandLine({"--song-page"});
    EXPECT_FALSE(plain.SongPage);
    EXPECT_TRUE(withSongs.SongPage);
    EXPECT_EQ(withSongs.Action, app::TCommandLine::TAction::RunWindow);
    EXPECT_THROW(app::ParseCommandLine({"--song-page", "--bpm", "120"}), std::invalid_argument);
}
