// The desktop sound-server path: the metronome plays on PortAudio's default device, which ALSA routes
// to a private PulseAudio or PipeWire daemon's null sink (tools/pulse-server.sh, started by `make test`,
// which runs these tests once on each). The sink's monitor is recorded with parec while the click
// runs, the way a listener hears it.
//
// On PipeWire five players run at once for a minute each, every one into a null sink of its own, which
// is five minutes of clicking in one minute of the suite; then one run on a 48 kHz graph.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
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
#include "SpawnedChild.h"
#include "engine/ClickSounds.h"
#include "engine/TaktolinoPortaudioThread.h"

namespace {

constexpr int Bpm = 250;
constexpr int BeatsPerBar = 4;

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// parec on the null sink's monitor: raw 16-bit stereo, fed to an onset detector as it arrives and kept
// whole. Each onset is dated by the monotonic time at which its frames reached us, parec's capture
// latency after the sink played them. parec runs at real-time priority where it may, as the listener
// whose recording must not lose what the player played, and so does the thread that reads it.
class TMonitorRecorder {
public:
    TMonitorRecorder(const std::string& sink, int rate, int latencyMs)
        : parec_({"parec", "--device=" + sink + ".monitor", "--format=s16le",
                  "--rate=" + std::to_string(rate), "--channels=2", "--raw",
                  "--latency-msec=" + std::to_string(latencyMs)},
                 {}, true),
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
    std::vector<int16_t> samples; // the whole recording, left and right; read once Finish returned

private:
    void Read() {
        const sched_param param{1};
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param); // where this process may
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
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + 2 * whole);
            for (std::size_t k = before; k < onsets.Count(); ++k)
                arrivalNs[k] = now;
            frame += whole;
            pending = bytes - whole * 4;
            std::memmove(buffer.data(), reinterpret_cast<char*>(buffer.data()) + whole * 4, pending);
            frames_.store(frame);
        }
    }

    testsupport::TChild parec_;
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

int SecondsToPlay(int otherwise) {
    const char* env = std::getenv("TAKTOLINO_SOUND_SERVER_SECONDS");
    return env && *env ? std::atoi(env) : otherwise;
}

bool OnPipeWire() {
    return CommandOutput("pactl info").find("on PipeWire") != std::string::npos;
}

// A null sink of its own for one run; unloaded again at the end.
class TNullSink {
public:
    TNullSink(const std::string& name, int rate) : name_(name) {
        module_ = CommandOutput("pactl load-module module-null-sink sink_name=" + name +
                                " rate=" + std::to_string(rate) + " channels=2 2>/dev/null");
        while (!module_.empty() && (module_.back() == '\n' || module_.back() == ' '))
            module_.pop_back();
    }
    ~TNullSink() {
        if (!module_.empty())
            CommandOutput("pactl unload-module " + module_ + " 2>/dev/null");
    }
    bool Loaded() const { return !module_.empty(); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::string module_;
};

// One player clicking into a sink while parec records the sink's monitor.
struct TRun {
    TRun(const std::string& sink, int rate, int recorderLatencyMs, int seconds)
        : recorder(sink, rate, recorderLatencyMs), seconds(seconds), sink(sink) {}

    bool Start() {
        if (recorder.Pid() <= 0 || !recorder.WaitForData())
            return false;
        player = std::make_unique<testsupport::TChild>(
            std::vector<std::string>{TAKTOLINO_ENGINE_PLAYER, std::to_string(Bpm),
                                     std::to_string(BeatsPerBar), std::to_string(seconds)},
            std::vector<std::string>{"PULSE_SINK=" + sink});
        return player->Pid() > 0;
    }
    void Finish() {
        playerPid = player->Pid();
        output = player->ReadAll(std::chrono::seconds(seconds + 30));
        exitCode = player->Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the last click reaches the sink
        recorder.Finish();
    }

    TMonitorRecorder recorder;
    std::unique_ptr<testsupport::TChild> player;
    int seconds;
    std::string sink;
    std::string output;
    int exitCode = -1;
    pid_t playerPid = -1;
};

// The sounds the engine plays, to tell the accent from the plain click and to compare every click.
struct TSounds {
    engine::TClickSound accent{"ClickHigh", engine::EngineFramesPerBuffer};
    engine::TClickSound plain{"ClickLow", engine::EngineFramesPerBuffer};
};

// Whether the click whose first sounding frame is `onset` holds the whole click buffer of the accent or
// of the plain sound, sample for sample: a quantum lost or repeated inside a click breaks it.
bool ClickIsWhole(const std::vector<int16_t>& recording, uint64_t onset, const TSounds& sounds) {
    for (const engine::TClickSound* sound : {&sounds.accent, &sounds.plain}) {
        const int16_t* samples = sound->Samples();
        uint64_t lead = 0;
        while (samples[2 * lead] == 0 && samples[2 * lead + 1] == 0)
            ++lead;
        if (onset < lead || (onset - lead + engine::EngineFramesPerBuffer) * 2 > recording.size())
            continue;
        if (std::equal(samples, samples + 2 * engine::EngineFramesPerBuffer,
                       recording.begin() + 2 * (onset - lead)))
            return true;
    }
    return false;
}

// What one run at the stream's own rate must show: every click heard had its beat message, the accent
// on beat 1, every gap exactly one beat (but where PortAudio reported a late buffer), and, when asked,
// every click whole. Prints the run's figures.
void JudgeRun(TRun& run, const TSounds& sounds, bool everyClickWhole) {
    SCOPED_TRACE(run.sink);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto figures = Figures(run.output);
    ASSERT_EQ(figures.count("first-click-ns"), 1u) << run.output;
    const auto& onsets = run.recorder.onsets;
    const std::size_t n = onsets.Count();
    const int beats = std::stoi(figures.at("beats"));
    ASSERT_GE(n, 2u);
    EXPECT_EQ(int(n), beats) << "every click heard has had its beat message, and no more";
    EXPECT_EQ(figures.at("beats-in-order"), "1");

    const uint32_t framesPerBeat = engine::FramesPerBeat(Bpm, engine::EngineSampleRate);
    std::vector<int64_t> offBeat; // gap minus beat, from the second click on
    for (std::size_t k = 1; k < n; ++k)
        offBeat.push_back(int64_t(onsets[k].Frame - onsets[k - 1].Frame) - framesPerBeat);
    std::size_t wrongAccents = 0, broken = 0;
    for (std::size_t k = 0; k < n; ++k) {
        wrongAccents +=
            testsupport::SoundsLikeAccent(onsets[k], sounds.accent.Samples(), sounds.plain.Samples(),
                                          engine::EngineFramesPerBuffer) != (k % BeatsPerBar == 0);
        broken += everyClickWhole && !ClickIsWhole(run.recorder.samples, onsets[k].Frame, sounds);
    }
    EXPECT_EQ(wrongAccents, 0u);
    EXPECT_EQ(broken, 0u) << "clicks whose samples differ from their sound";
    // The first beat may meet the server's start-up; from there on every gap is exact, except where
    // PortAudio told the callback that its buffer came too late (a starved machine inserts silence;
    // the timing rule cannot be judged there). Those may not be more than a quarter of the gaps.
    std::vector<uint64_t> lateFrames;
    std::istringstream late(figures["underflow-frames"]);
    for (uint64_t frame; late >> frame;)
        lateFrames.push_back(frame);
    std::size_t judged = 0, off = 0;
    for (std::size_t k = 1; k < offBeat.size(); ++k) {
        const uint64_t gapStart = k * uint64_t(framesPerBeat), gapEnd = gapStart + framesPerBeat;
        if (std::any_of(lateFrames.begin(), lateFrames.end(),
                        [&](uint64_t f) { return f > gapStart && f <= gapEnd; }))
            continue;
        ++judged;
        off += offBeat[k] != 0;
        EXPECT_EQ(offBeat[k], 0) << "gap after click " << k + 1 << " of " << n;
    }
    EXPECT_GE(judged, 3 * (offBeat.size() - 1) / 4) << "too many late buffers: " << figures["underflows"];

    const double latencyMs = std::stod(figures.at("latency-frames")) * 1e3 / engine::EngineSampleRate;
    const double heardMs = (run.recorder.arrivalNs[0] - std::stoll(figures.at("first-click-ns"))) / 1e6;
    std::printf(
        "%s: %d clicks at %d BPM in %d s; first gap %+lld frames; %zu of %zu gaps judged, %zu off; %zu "
        "clicks not whole; output latency reported %.1f ms, the first click reached the recorder %.1f ms "
        "after the callback wrote it; beat message delay %s frames (%s late buffers)\n",
        run.sink.c_str(), int(n), Bpm, run.seconds, (long long)offBeat[0], judged, offBeat.size() - 1, off,
        broken, latencyMs, heardMs, figures.at("message-delay-frames").c_str(),
        figures["underflows"].c_str());
}

} // namespace

TEST(SoundServer, DefaultDeviceKeepsTheTempoToTheFrameWithoutOpeningARecordingStream) {
    const char* sink = std::getenv("TAKTOLINO_PULSE_SINK");
    if (!sink || std::getenv("TAKTOLINO_NO_PULSE"))
        GTEST_SKIP() << "no private sound server: run through `make test`, which starts one";
    ASSERT_EQ(std::getenv("TAKTOLINO_AUDIO_HOST"), nullptr) << "the default device is under test";

    // PulseAudio: one run of 10 s with the recorder at 5 ms. PipeWire: five runs of 60 s at once with
    // the recorders at 100 ms (a small recorder latency would pull the graph's quantum down); one in a
    // sanitizer build, whose instrumented players run several times slower: five of them at once on
    // two processors would measure the instrumentation.
    const bool pipeWire = OnPipeWire();
    const int runs = pipeWire && !TAKTOLINO_SANITIZED ? 5 : 1;
    const int seconds = SecondsToPlay(pipeWire ? 60 : 10);
    std::vector<std::unique_ptr<TNullSink>> sinks;
    std::vector<std::unique_ptr<TRun>> played;
    for (int i = 0; i < runs; ++i) {
        std::string name = sink;
        if (pipeWire) {
            sinks.push_back(
                std::make_unique<TNullSink>(std::string(sink) + "_run" + std::to_string(i + 1), 44100));
            ASSERT_TRUE(sinks.back()->Loaded()) << "no null sink for run " << i + 1;
            name = sinks.back()->Name();
        }
        played.push_back(std::make_unique<TRun>(name, 44100, pipeWire ? 100 : 5, seconds));
    }
    for (auto& run : played)
        ASSERT_TRUE(run->Start()) << run->sink << ": the recorder or the player did not start";
    // While they play, every recording stream on the server must be one of our recorders.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 + 500 * seconds));
    const std::string sourceOutputs = CommandOutput("pactl list source-outputs");
    for (auto& run : played)
        run->Finish();
    const TSounds sounds;
    for (auto& run : played) {
        EXPECT_EQ(sourceOutputs.find("application.process.id = \"" + std::to_string(run->playerPid) + "\""),
                  std::string::npos)
            << sourceOutputs;
        JudgeRun(*run, sounds, true);
    }
}

// A 48 kHz graph resamples the 44.1 kHz stream: a single gap may be a frame off, but clicks of one kind
// four beats apart (accent to accent in 4/4) lie 4 x 10584 x 48000 / 44100 = 46080 frames apart, to
// the frame that the resampler's rate matching may add.
TEST(SoundServer, OnAPipeWireGraphAt48kHzSameKindClicksKeepTheirSpan) {
    const char* sink = std::getenv("TAKTOLINO_PULSE_SINK");
    if (!sink || std::getenv("TAKTOLINO_NO_PULSE") || !OnPipeWire())
        GTEST_SKIP() << "a private PipeWire server is under test here: TAKTOLINO_SOUND_SERVER=pipewire";
    const TNullSink sink48(std::string(sink) + "_48k", 48000);
    ASSERT_TRUE(sink48.Loaded());
    CommandOutput("pw-metadata -n settings 0 clock.force-rate 48000 >/dev/null 2>&1");
    TRun run(sink48.Name(), 48000, 100, SecondsToPlay(20));
    const bool started = run.Start();
    if (started)
        run.Finish();
    CommandOutput("pw-metadata -n settings 0 clock.force-rate 0 >/dev/null 2>&1");
    ASSERT_TRUE(started);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto& onsets = run.recorder.onsets;
    const std::size_t n = onsets.Count();
    EXPECT_EQ(int(n), std::stoi(Figures(run.output).at("beats")));
    ASSERT_GT(n, 8u);
    const uint64_t span = 4 * uint64_t(engine::FramesPerBeat(Bpm, engine::EngineSampleRate)) * 48000 / 44100;
    ASSERT_EQ(span, 46080u);
    // PipeWire matches the stream's rate to the graph's with an adaptive resampler, whose small
    // corrections may move an onset by one frame; a lost or repeated quantum moves it by 1024 and more.
    std::size_t exact = 0;
    int64_t worst = 0;
    for (std::size_t k = 4; k < n; ++k) {
        const int64_t off = int64_t(onsets[k].Frame - onsets[k - 4].Frame) - int64_t(span);
        exact += off == 0;
        worst = std::max(worst, std::abs(off));
        EXPECT_LE(std::abs(off), 1) << "from click " << k - 3 << " to " << k + 1 << ": " << off;
    }
    std::printf(
        "%s: %zu clicks at %d BPM on a 48 kHz graph; %zu of %zu four-beat spans exactly 46080 frames, the "
        "others %lld off at most\n",
        run.sink.c_str(), n, Bpm, exact, n - 4, (long long)worst);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
