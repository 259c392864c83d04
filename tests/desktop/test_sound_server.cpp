// The desktop sound-server path: the metronome plays on PortAudio's default device, which ALSA routes
// to a private PulseAudio daemon's null sink (tools/pulse-server.sh, started by `make test`). The
// sink's monitor is recorded with parec while the click runs, the way a listener hears it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "OnsetDetector.h"
#include "engine/ClickSounds.h"
#include "engine/TaktolinoPortaudioThread.h"

extern char** environ;

namespace {

constexpr int Bpm = 250;
constexpr int BeatsPerBar = 4;

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A child process whose standard output we read through a pipe.
class TChild {
public:
    explicit TChild(const std::vector<std::string>& args) {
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
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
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

// parec on the null sink's monitor: raw 16-bit stereo at 44.1 kHz, fed to an onset detector as it
// arrives. Each onset is dated by the monotonic time at which its frames reached us, a few
// milliseconds (parec's capture latency) after the sink played them.
class TMonitorRecorder {
public:
    explicit TMonitorRecorder(const std::string& sink)
        : parec_({"parec", "--device=" + sink + ".monitor", "--format=s16le", "--rate=44100", "--channels=2",
                  "--raw", "--latency-msec=5"}),
          reader_([this] { Read(); }) {}
    ~TMonitorRecorder() { Finish(); }

    bool WaitForData() {
        for (int i = 0; i < 500 && frames_.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return frames_.load() > 0;
    }
    void Finish() {
        parec_.Stop();
        if (reader_.joinable())
            reader_.join();
    }
    pid_t Pid() const { return parec_.Pid(); }

    static constexpr std::size_t Capacity = 100000;
    testsupport::TOnsetDetector onsets{Capacity};
    std::vector<int64_t> arrivalNs = std::vector<int64_t>(Capacity); // by onset

private:
    void Read() {
        std::vector<int16_t> buffer(8192);
        std::size_t pending = 0; // bytes of an incomplete frame at the buffer's start
        uint64_t frame = 0;
        for (;;) {
            const ssize_t n = ::read(parec_.Output(), reinterpret_cast<char*>(buffer.data()) + pending,
                                     buffer.size() * 2 - pending);
            if (n <= 0)
                return;
            const int64_t now = MonotonicNs();
            const std::size_t bytes = pending + n, whole = bytes / 4;
            const std::size_t before = onsets.Count();
            for (std::size_t i = 0; i < whole; ++i)
                onsets.Feed(frame + i, buffer[2 * i], buffer[2 * i + 1]);
            for (std::size_t k = before; k < onsets.Count(); ++k)
                arrivalNs[k] = now;
            frame += whole;
            pending = bytes - whole * 4;
            std::memmove(buffer.data(), reinterpret_cast<char*>(buffer.data()) + whole * 4, pending);
            frames_.store(frame);
        }
    }

    TChild parec_;
    std::atomic<uint64_t> frames_{0};
    std::thread reader_;
};

std::map<std::string, std::string> Figures(const std::string& text) {
    std::map<std::string, std::string> figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            figures[line.substr(0, space)] += line.substr(space + 1);
    }
    return figures;
}

std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

int SecondsToPlay() {
    const char* env = std::getenv("TAKTOLINO_SOUND_SERVER_SECONDS");
    return env && *env ? std::atoi(env) : 10;
}

} // namespace

TEST(SoundServer, DefaultDeviceKeepsTheTempoToTheFrameWithoutOpeningARecordingStream) {
    const char* sink = std::getenv("TAKTOLINO_PULSE_SINK");
    if (!sink || std::getenv("TAKTOLINO_NO_PULSE"))
        GTEST_SKIP() << "no private PulseAudio server: run through `make test`, which starts one";
    ASSERT_EQ(std::getenv("TAKTOLINO_AUDIO_HOST"), nullptr) << "the default device is under test";

    TMonitorRecorder recorder(sink);
    ASSERT_GT(recorder.Pid(), 0) << "parec did not start";
    ASSERT_TRUE(recorder.WaitForData()) << "the null sink's monitor delivers nothing";

    const int seconds = SecondsToPlay();
    TChild player(
        {TAKTOLINO_ENGINE_PLAYER, std::to_string(Bpm), std::to_string(BeatsPerBar), std::to_string(seconds)});
    ASSERT_GT(player.Pid(), 0);
    // While it plays, every recording stream on the server must be our recorder's.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 + 500 * seconds));
    const std::string sourceOutputs = CommandOutput("pactl list source-outputs");
    const std::string output = player.ReadAll(std::chrono::seconds(seconds + 30));
    const pid_t playerPid = player.Pid();
    ASSERT_EQ(player.Wait(), 0) << output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the last click reaches the sink
    recorder.Finish();

    EXPECT_EQ(sourceOutputs.find("application.process.id = \"" + std::to_string(playerPid) + "\""),
              std::string::npos)
        << sourceOutputs;
    auto figures = Figures(output);
    ASSERT_EQ(figures.count("first-click-ns"), 1u) << output;

    // The sounds the engine plays, to tell the accent from the plain click.
    const engine::TClickSound accent("ClickHigh", engine::EngineFramesPerBuffer);
    const engine::TClickSound plain("ClickLow", engine::EngineFramesPerBuffer);
    const auto& onsets = recorder.onsets;
    const std::size_t n = onsets.Count();
    const int beats = std::stoi(figures.at("beats"));
    ASSERT_GE(n, 2u);
    EXPECT_EQ(int(n), beats) << "every click heard has had its beat message, and no more";
    EXPECT_EQ(figures.at("beats-in-order"), "1");

    const uint32_t framesPerBeat = engine::FramesPerBeat(Bpm, engine::EngineSampleRate);
    std::vector<int64_t> offBeat; // gap minus beat, from the second click on
    for (std::size_t k = 1; k < n; ++k)
        offBeat.push_back(int64_t(onsets[k].Frame - onsets[k - 1].Frame) - framesPerBeat);
    std::size_t wrongAccents = 0;
    for (std::size_t k = 0; k < n; ++k)
        wrongAccents +=
            testsupport::SoundsLikeAccent(onsets[k], accent.Samples(), plain.Samples(),
                                          engine::EngineFramesPerBuffer) != (k % BeatsPerBar == 0);
    EXPECT_EQ(wrongAccents, 0u);
    // The first beat may meet the server's start-up; from there on every gap is exact, except where
    // PortAudio told the callback that its buffer came too late (a starved machine inserts silence;
    // the timing rule cannot be judged there). Those may not be more than a quarter of the gaps.
    std::vector<uint64_t> lateFrames;
    std::istringstream late(figures["underflow-frames"]);
    for (uint64_t frame; late >> frame;)
        lateFrames.push_back(frame);
    std::size_t judged = 0;
    for (std::size_t k = 1; k < offBeat.size(); ++k) {
        const uint64_t gapStart = k * uint64_t(framesPerBeat), gapEnd = gapStart + framesPerBeat;
        if (std::any_of(lateFrames.begin(), lateFrames.end(),
                        [&](uint64_t f) { return f > gapStart && f <= gapEnd; }))
            continue;
        ++judged;
        EXPECT_EQ(offBeat[k], 0) << "gap after click " << k + 1 << " of " << n;
    }
    EXPECT_GE(judged, 3 * (offBeat.size() - 1) / 4) << "too many late buffers: " << figures["underflows"];

    const double latencyMs = std::stod(figures.at("latency-frames")) * 1e3 / engine::EngineSampleRate;
    const double heardMs = (recorder.arrivalNs[0] - std::stoll(figures.at("first-click-ns"))) / 1e6;
    std::printf("%d clicks at %d BPM in %d s; first gap %+lld frames; output latency reported %.1f ms, "
                "the first click reached the monitor's recorder %.1f ms after the callback wrote it; beat "
                "message delay %s frames; %zu of %zu gaps judged (%s late buffers)\n",
                int(n), Bpm, seconds, (long long)offBeat[0], latencyMs, heardMs,
                figures.at("message-delay-frames").c_str(), judged, offBeat.size() - 1,
                figures["underflows"].c_str());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
