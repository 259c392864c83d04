// The window with its real engine on the JACK dummy server: start-up to the window shown and resident
// memory; the whole process's CPU stopped and running at 120 BPM, 30 s each; and the time from a
// click's first frame reaching the JACK output to the GUI thread's handling of that beat's message,
// p50/p99 over 100 beats.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <jack/jack.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/MainUnit.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Application.h"

namespace {

constexpr int Beats = 100;

// Seconds since the process started, from the kernel's start time (10 ms resolution).
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - std::stod(field) / sysconf(_SC_CLK_TCK);
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// JACK microseconds of events, written by one thread and read after the run.
struct TTimes {
    std::array<jack_time_t, 4096> At{};
    std::atomic<int> Count{0};
    void Add(jack_time_t t) {
        const int i = Count.load(std::memory_order_relaxed);
        if (i < static_cast<int>(At.size())) {
            At[i] = t;
            Count.store(i + 1, std::memory_order_release);
        }
    }
};

// Listens to the program's output port: the JACK time of every click's first frame.
struct TProbe {
    jack_client_t* Client = nullptr;
    jack_port_t* Input = nullptr;
    uint32_t Silent = 100000;
    TTimes Onsets;

    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<TProbe*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->Input, frames));
        const jack_nframes_t first = jack_last_frame_time(self->Client);
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (in[i] > 0.01f || in[i] < -0.01f) {
                if (self->Silent > 4000)
                    self->Onsets.Add(jack_frames_to_time(self->Client, first + i));
                self->Silent = 0;
            } else {
                ++self->Silent;
            }
        }
        return 0;
    }
};

// Stands between the engine and the window: the JACK time at which the window has handled each beat.
class TTimedWindow : public platform::TMessageTarget {
public:
    explicit TTimedWindow(app::TForm1& form) : form_(form) {}
    void HandleMessage(const platform::TMessage& message) override {
        form_.HandleMessage(message);
        if (message.Msg == engine::WM_BEAT)
            Handled.Add(jack_get_time());
    }
    TTimes Handled;

private:
    app::TForm1& form_;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p / 100.0 * values.size()));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

void RunFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QTest::qWait(50);
}

// The benchmark's scratch folder, removed with what the window wrote there.
struct TScratchFolder {
    std::filesystem::path Path;
    ~TScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
};

} // namespace

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv);
    platform::TScriptedDialogs boxes;
    platform::TDialogsGuard boxesInForce(boxes);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("taktolino-bench-window-" + std::to_string(getpid()));
    // Declared before the window, so removed after it has closed and written its files.
    const TScratchFolder scratch{dir};
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    auto form = std::make_unique<app::TForm1>(nullptr, dir.string() + "/");
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        std::printf("the window was not shown\n");
        return 1;
    }
    std::printf("start-up to window shown: %.3f s (in process, %s)\n", SecondsSinceProcessStart(),
                QApplication::platformName().toUtf8().constData());
    RunFor(1500); // the stream opens after the show
    std::printf("resident memory with the window open: %.1f MB\n", ResidentMegabytes());

    double cpu = CpuSeconds();
    RunFor(30000);
    std::printf("CPU of the whole process, stopped, 30 s: %.2f %%\n", (CpuSeconds() - cpu) / 30.0 * 100.0);

    TProbe probe;
    jack_status_t status{};
    probe.Client = jack_client_open("bench_window_probe", JackNoStartServer, &status);
    engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load();
    if (!probe.Client || !thread || !thread->OutputLatencyFrames()) {
        std::printf("no JACK server or no stream: the lamp latency and the running CPU are not measured\n");
        form->close();
        return 0;
    }
    probe.Input = jack_port_register(probe.Client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(probe.Client, &TProbe::Process, &probe);
    jack_activate(probe.Client);
    if (jack_connect(probe.Client, "PortAudio:out_0", jack_port_name(probe.Input)) != 0) {
        std::printf("the program's output port PortAudio:out_0 was not found\n");
        return 1;
    }
    TTimedWindow timed(*form);
    platform::TMessagePump::Instance().Register(&timed);
    engine::BeatWindow.store(&timed);

    form->ToggleStartStop(); // 120 BPM, 4/4
    cpu = CpuSeconds();
    RunFor(30000);
    std::printf("CPU of the whole process, running at 120 BPM, 30 s: %.2f %%\n",
                (CpuSeconds() - cpu) / 30.0 * 100.0);
    while (timed.Handled.Count.load() < Beats + 2 && probe.Onsets.Count.load() < Beats + 2)
        RunFor(500);
    form->ToggleStartStop();
    jack_deactivate(probe.Client);

    std::vector<double> latencies;
    const int onsets = probe.Onsets.Count.load(std::memory_order_acquire);
    const int handled = timed.Handled.Count.load(std::memory_order_acquire);
    for (int i = 0, j = 0; i < onsets && static_cast<int>(latencies.size()) < Beats; ++i) {
        while (j < handled && timed.Handled.At[j] < probe.Onsets.At[i])
            ++j;
        if (j == handled)
            break;
        latencies.push_back((timed.Handled.At[j] - probe.Onsets.At[i]) / 1000.0);
    }
    const double outputLatencyMs = *thread->OutputLatencyFrames() * 1000.0 / 44100.0;
    std::printf("lamp after click (message 1024 handled), %zu beats: p50 %.2f ms, p99 %.2f ms; "
                "the stream's output latency %.2f ms, so beyond it p50 %.2f ms, p99 %.2f ms\n",
                latencies.size(), Percentile(latencies, 50), Percentile(latencies, 99), outputLatencyMs,
                Percentile(latencies, 50) - outputLatencyMs, Percentile(latencies, 99) - outputLatencyMs);
    engine::BeatWindow.store(form.get());
    platform::TMessagePump::Instance().Unregister(&timed);
    jack_client_close(probe.Client);
    form->close();
    form.reset();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
