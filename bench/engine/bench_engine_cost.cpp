// What the engine costs the machine while the window is open: whole-process CPU and wake-ups per thread,
// side by side with klick (a JACK command-line metronome) on the same JACK dummy server, in alternating
// runs. Our side is this program run again as a child that drives the real engine as the window does:
// thread manager, metronome thread and stream, with the beat messages delivered on a GUI thread that
// sleeps on the message queue's wake-up descriptor; and the real window (the program itself, under an
// Xvfb of its own, started with the space key), whose X server's CPU is shown beside it.
//
//   bench_engine_cost [--seconds N] [--rounds R]     (or TAKTOLINO_BENCH_SECONDS / TAKTOLINO_BENCH_ROUNDS)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <poll.h>

#include <QCoreApplication>

#include "engine/Engine.h"
#include "engine/MetronomeState.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

// Starts each contender as a child process, samples its counters in /proc before and after a quiet
// window, and prints medians over the rounds and a verdict on the goals. With "--run" the same
// program is the child instead: it sets the engine up, reports its thread ids and latency on
// stdout, ends with "ready" and then sleeps until SIGTERM. Measure() is the parent's side of that
// exchange, and its parsing has to match what RunEngine() prints. Figures are collected under the
// contender's name, which the goals at the end look up again.
extern char** environ;

using namespace std::chrono;

namespace {

// Goes to our engine and to klick's command line alike, so that both are asked for the same tempo.
constexpr int Bpm = 120;
// Slept after a child is ready and before the first sample, so that start-up work stays out of the
// figures. klick reports no readiness, so for it this covers the whole start.
constexpr auto WarmUp = seconds(3);

// ---------------------------------------------------------------------------------------------------
// The child: our engine in one state until SIGTERM.

std::set<int> TaskIds() {
    // Linux keeps one directory per thread here, named by its kernel thread id, the same id the
    // parent finds under /proc/<pid>/task.
    std::set<int> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

class TBeatCounter : public platform::TMessageTarget {
public:
    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg == engine::WM_BEAT)
            ++Beats;
    }
    long Beats = 0;
};

// Mode "timer" selects the MIDI click device, "stopped" leaves the metronome off with the stream
// open, and any other text clicks through the audio device. Returns 1 without printing "ready"
// when the metronome thread is missing or the stream does not open, which the parent takes as a
// failed run.
int RunEngine(const std::string& mode) {
    // SIGTERM is taken from a descriptor by the GUI loop; blocked before any thread exists, so that
    // every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Turns the blocked signals into something poll() can wait for beside the message queue.
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);

    // QCoreApplication keeps references to argc and argv, so both have to live as long as the
    // application object.
    int argc = 1;
    char name[] = "bench_engine_cost";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv); // the click sounds are Qt resources
    platform::TScriptedDialogs dialogs;
    platform::TDialogsGuard dialogsGuard(dialogs);
    platform::TMessagePump pump;
    TBeatCounter window;
    pump.Register(&window);
    engine::ResetMetronomeState();
    engine::Set(engine::BPM, Bpm);
    engine::Set(engine::BeatsPerBar, 4);
    engine::Set(engine::ClickDevice, mode == "timer" ? engine::cdMidi : engine::cdAudio);
    // Set before the engine's threads are created; it points to a local object, so it is cleared
    // again once they have been terminated.
    engine::BeatWindow.store(&window);

    engine::TaktolinoCreateThreadManagerAndPAThread();
    engine::TTaktolinoPortaudioThread* metronome = engine::PortAudioThread.load();
    if (!metronome)
        return 1;
    // The metronome's thread id is found by difference: an id present after Resume() and absent
    // before it. If none appears it stays 0, and the parent's label then matches no thread.
    const std::set<int> before = TaskIds();
    metronome->Resume();
    std::set<int> started = TaskIds();
    int metronomeTid = 0;
    for (int tid : started)
        if (!before.count(tid))
            metronomeTid = tid;
    metronome->InitAndOpenStream();
    metronome->StartStream();
    const auto limit = steady_clock::now() + seconds(10);
    // A known output latency serves as the sign that the stream is open. It is looked for every 10
    // ms, for 10 seconds at most.
    while (!metronome->OutputLatencyFrames() && steady_clock::now() < limit)
        std::this_thread::sleep_for(milliseconds(10));
    if (!metronome->OutputLatencyFrames()) {
        std::fprintf(stderr, "bench_engine_cost: the stream did not open\n");
        return 1;
    }
    engine::Set(engine::MetronomeRunning, mode != "stopped");

    // The main thread's id equals the process id on Linux, so getpid() labels the GUI thread.
    // "ready" comes last because the parent stops reading there.
    std::printf("thread %d gui\nthread %d metronome\nlatency %u\nready\n", static_cast<int>(getpid()),
                metronomeTid, *metronome->OutputLatencyFrames());
    // Stdout is a pipe here and therefore fully buffered; unflushed, "ready" would stay in this
    // process and the parent would wait on.
    std::fflush(stdout);

    // Waiting without a timeout keeps this loop from adding wake-ups of its own to the count being
    // measured.
    pollfd fds[2] = {{pump.WakeupDescriptor(), POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            pump.DeliverPostedMessages();
        if (fds[1].revents)
            break;
    }
    // Stop the click, end the threads, then drop the window pointer: the counter must outlive
    // whatever posts to it. The total is printed last, and the parent reads it after its SIGTERM.
    engine::Set(engine::MetronomeRunning, false);
    engine::TerminateThreadManagerAndPAThread();
    engine::BeatWindow.store(nullptr);
    std::printf("beats %ld\n", window.Beats);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The parent: runs each contender, samples /proc around a quiet window.

struct TaskSample {
    std::string Name;
    uint64_t RunNs = 0;    // schedstat: time on the CPU
    uint64_t Switches = 0; // voluntary + nonvoluntary context switches = wake-ups
};

// The counters run from the start of the process or thread, so a single sample says little;
// Measure() uses the difference of two.
struct ProcessSample {
    uint64_t Ticks = 0; // utime + stime of the whole process
    std::map<int, TaskSample> Tasks;
};

// Copies the stream to its end instead of asking for a size, since files in /proc report a size of
// 0. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessSample Sample(pid_t pid) {
    ProcessSample sample;
    const std::string base = "/proc/" + std::to_string(pid);
    {
        const std::string stat = ReadFile(base + "/stat");
        // The program name stands in parentheses and may itself hold spaces or a ")", so the
        // fields are counted from the last one. Skipping ") " leaves the text at field 3, the
        // state.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // i is the field's number in the stat line, starting at 3; 14 and 15 are user and system
        // time in clock ticks.
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15)
                sample.Ticks += std::stoull(field);
    }
    for (const auto& entry : std::filesystem::directory_iterator(base + "/task")) {
        TaskSample task;
        const std::string dir = entry.path().string();
        std::istringstream status(ReadFile(dir + "/status"));
        // A position of 0 from rfind means the line starts with "Name:". The other test matches
        // both the voluntary and the nonvoluntary counter line, and the two are added up.
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0)
                task.Name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.find("ctxt_switches:") != std::string::npos)
                task.Switches += std::stoull(line.substr(line.find(':') + 1));
        }
        // The first number in schedstat is the time on the CPU in nanoseconds; the ones after it
        // are left unread.
        std::istringstream(ReadFile(dir + "/schedstat")) >> task.RunNs;
        sample.Tasks[std::stoi(entry.path().filename().string())] = task;
    }
    return sample;
}

struct ThreadFigure {
    std::string Label;
    double CpuPercent;
    double WakeupsPerSecond;
};

// The -1 values mean "not there": no X server was named, or no beat count was printed. A latency
// of 0 likewise stays when the child reports none, as with klick.
struct RunFigures {
    double CpuPercent = 0;         // utime + stime, whole process
    double XServerCpuPercent = -1; // the window's X server, when there is one
    double WakeupsPerSecond = 0;   // all threads
    std::vector<ThreadFigure> Threads;
    uint32_t LatencyFrames = 0;
    long Beats = -1;
};

// Ours decides three things: whether Measure() waits for "ready", whether the child's error output
// stays visible, and whether its threads are listed one by one in the report.
struct Contender {
    std::string Name;
    std::vector<std::string> Command;
    bool Ours;
};

// The process total alone, for the X server, whose threads are not looked at. If the stat file
// cannot be read the result is 0; the early return also keeps substr() from being called beyond
// the end of an empty text.
uint64_t Ticks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return 0;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    uint64_t ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stoull(field);
    return ticks;
}

// Runs one contender once: spawn, read its announcements, warm up, sample, sleep, sample,
// terminate, collect. Gives nothing when the pipe or the spawn fails or when the child's output
// ends before "ready".
std::optional<RunFigures> Measure(const Contender& who, seconds length) {
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order they are added, before the program starts: input
    // from nowhere, stdout into the pipe, and the reading end closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (!who.Ours)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers refer to the strings in who.Command, which must stay unchanged until the spawn.
    // posix_spawn needs the closing null, and it does not search PATH, so the first string has to
    // be a path.
    std::vector<char*> argv;
    for (const auto& a : who.Command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    FILE* childOut = fdopen(out[0], "r");
    std::map<int, std::string> labels;
    RunFigures figures;
    // klick knows nothing of the announcement lines, so it counts as ready at once and the loop
    // below is skipped.
    bool ready = !who.Ours;
    char line[256];
    // The window's child names the process to sample (the program, not the script that started it).
    pid_t sampled = pid;
    int xserver = 0;
    // Lines are told apart by their first word, and unknown ones are passed over. The parent has
    // closed its own writing end, so a child that exits early ends this loop with end of file
    // instead of blocking it.
    while (!ready && std::fgets(line, sizeof line, childOut)) {
        int tid = 0;
        // One byte more than the 63 characters the format below admits, for the closing zero.
        char label[64];
        unsigned latency = 0;
        if (std::sscanf(line, "measure %d", &tid) == 1)
            sampled = tid;
        else if (std::sscanf(line, "xserver %d", &xserver) == 1)
            continue;
        else if (std::sscanf(line, "thread %d %63s", &tid, label) == 2)
            labels[tid] = label;
        else if (std::sscanf(line, "latency %u", &latency) == 1)
            figures.LatencyFrames = latency;
        else if (std::strncmp(line, "ready", 5) == 0)
            ready = true;
    }
    std::optional<RunFigures> result;
    if (ready) {
        std::this_thread::sleep_for(WarmUp);
        const ProcessSample a = Sample(sampled);
        const uint64_t xa = xserver ? Ticks(xserver) : 0;
        // The time is measured rather than taken from length, since a sleep may run over.
        const auto t0 = steady_clock::now();
        std::this_thread::sleep_for(length);
        const ProcessSample b = Sample(sampled);
        const uint64_t xb = xserver ? Ticks(xserver) : 0;
        const double wall = duration<double>(steady_clock::now() - t0).count();
        // Ticks to seconds, then to a share of the elapsed time: 60 ticks at 100 per second are
        // 0.6 s, and over 30 s that is 2 %. More than one busy core can take it above 100.
        figures.CpuPercent = 100.0 * (b.Ticks - a.Ticks) / sysconf(_SC_CLK_TCK) / wall;
        if (xserver)
            figures.XServerCpuPercent = 100.0 * (xb - xa) / sysconf(_SC_CLK_TCK) / wall;
        // Just the threads present in both samples are compared; one that began in between has no
        // starting value, and one that ended is missing here.
        for (const auto& [tid, end] : b.Tasks) {
            auto start = a.Tasks.find(tid);
            if (start == a.Tasks.end())
                continue;
            // 3000 switches within 30 s make 100 wake-ups per second.
            const double wakeups = (end.Switches - start->second.Switches) / wall;
            figures.WakeupsPerSecond += wakeups;
            // Threads the child announced get their label, the rest "library:" and the kernel's
            // name for them. CallbackThread() relies on that prefix.
            auto label = labels.find(tid);
            figures.Threads.push_back({label != labels.end() ? label->second : "library:" + end.Name,
                                       100.0 * (end.RunNs - start->second.RunNs) / 1e9 / wall, wakeups});
        }
        result = figures;
    }
    ::kill(pid, SIGTERM);
    // SIGTERM makes our child print its total and exit. Reading to the end of file before
    // waitpid() means the child cannot hang on a full pipe while the parent waits for it. Lines of
    // another form leave the -1 as it is.
    long beats = -1;
    while (std::fgets(line, sizeof line, childOut))
        std::sscanf(line, "beats %ld", &beats);
    if (result)
        result->Beats = beats;
    std::fclose(childOut);
    // Collects the exit status so that no zombie remains from one run to the next; the status
    // itself is not judged.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

struct Spread {
    double Median, Low, High;
};

// Takes its values by copy because it sorts them. The list must not be empty. With an even count
// the upper of the two middle values is the median: 1, 2, 3, 4 gives 3.
Spread Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The library's thread with the most wake-ups is the one that runs the stream callback.
const ThreadFigure* CallbackThread(const RunFigures& run) {
    // The result points into run.Threads and holds as long as that run does; it is null if no
    // thread has the library prefix. On a tie the earlier thread stays.
    const ThreadFigure* best = nullptr;
    for (const auto& t : run.Threads)
        if (t.Label.rfind("library:", 0) == 0 && (!best || t.WakeupsPerSecond > best->WakeupsPerSecond))
            best = &t;
    return best;
}

// Counts by the labels RunEngine() prints, so a label changed there has to be changed here too, or
// its thread drops out of the goal.
double OwnWakeups(const RunFigures& run) {
    double sum = 0;
    for (const auto& t : run.Threads)
        if (t.Label == "gui" || t.Label == "metronome")
            sum += t.WakeupsPerSecond;
    return sum;
}

// Covers the threads seen in both samples, whereas CpuPercent covers the whole process, including
// threads that came or went in between.
double ThreadsCpu(const RunFigures& run) {
    double sum = 0;
    for (const auto& t : run.Threads)
        sum += t.CpuPercent;
    return sum;
}

// The flag wins over the environment variable, and that over the fallback. The loop stops one
// short of the end, so a flag without a value is ignored.
int Option(int argc, char** argv, const char* flag, const char* env, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return std::atoi(argv[i + 1]);
    if (const char* value = std::getenv(env))
        return std::atoi(value);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    // Handled before all else: the child must become the engine and not start a comparison of its
    // own.
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0)
        return RunEngine(argv[2]);

    const int length = Option(argc, argv, "--seconds", "TAKTOLINO_BENCH_SECONDS", 30);
    const int rounds = Option(argc, argv, "--rounds", "TAKTOLINO_BENCH_ROUNDS", 5);
    // Ends with 0, so a machine without the server counts as skipped and not as failed.
    if (!std::getenv("JACK_DEFAULT_SERVER")) {
        std::printf("Engine cost: skipped, no JACK server (run through `make bench`, which starts one)\n");
        return 0;
    }
    ::setenv("TAKTOLINO_AUDIO_HOST", "JACK", 1);
    // An absolute path, so the program can start itself again whatever directory or name it was
    // called with. The variable set above reaches the children through environ.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<Contender> contenders;
    const char* klick = "/usr/bin/klick";
    if (::access(klick, X_OK) == 0)
        contenders.push_back(
            {"klick, 120 BPM", {klick, "-n", "bench-klick", "-P", std::to_string(Bpm)}, false});
    else
        std::printf("klick: skipped, %s is not installed (tools/setup-deps.sh installs it)\n", klick);
    // These names are also the keys of the results; the goals below look them up by the same text,
    // so both places have to change together.
    contenders.push_back({"ours, clicking (audio path), 120 BPM", {self, "--run", "running"}, true});
    contenders.push_back({"ours, stopped (stream open)", {self, "--run", "stopped"}, true});
    contenders.push_back({"ours, timer path (MIDI, no port), 120 BPM", {self, "--run", "timer"}, true});
    if (::access("/usr/bin/Xvfb", X_OK) == 0 && ::access("/usr/bin/xdotool", X_OK) == 0) {
        // Marked as ours although a script is started: its output is read for the same
        // announcements, with "measure" naming the process to sample.
        contenders.push_back({"window, clicking (audio path), 120 BPM",
                              {"/bin/bash", WINDOW_COST_CHILD, TAKTOLINO_PROGRAM, "running"},
                              true});
        contenders.push_back(
            {"window, stopped", {"/bin/bash", WINDOW_COST_CHILD, TAKTOLINO_PROGRAM, "stopped"}, true});
    } else {
        std::printf("window: skipped, Xvfb or xdotool is not installed\n");
    }

    std::printf("Engine cost on the JACK dummy server: %d rounds x %d s each, alternating, after %lld s "
                "warm-up\n",
                rounds, length, static_cast<long long>(WarmUp.count()));
    std::map<std::string, std::vector<RunFigures>> runs;
    // The rounds are the outer loop, so the contenders take turns and a slow change in the
    // machine's load falls on all of them rather than on one.
    for (int round = 1; round <= rounds; ++round)
        for (const auto& who : contenders) {
            auto figures = Measure(who, seconds(length));
            if (!figures) {
                std::printf("%s: could not be measured (round %d)\n", who.Name.c_str(), round);
                continue;
            }
            runs[who.Name].push_back(*figures);
        }

    std::printf("\n%-44s | %-33s | %-10s | %s\n", "", "CPU % of one core, median [range]", "wake-ups/s",
                "CPU % from schedstat");
    // utime + stime counts in clock ticks (10 ms); the scheduler's own run time per thread is finer.
    std::map<std::string, double> medianCpu, medianFineCpu;
    for (const auto& who : contenders) {
        // The lookup creates an empty list for a contender whose runs all failed. It is skipped,
        // since Of() needs at least one value, and so it gets no median.
        const auto& list = runs[who.Name];
        if (list.empty())
            continue;
        std::vector<double> cpu, wake, fine;
        for (const auto& r : list) {
            cpu.push_back(r.CpuPercent);
            wake.push_back(r.WakeupsPerSecond);
            fine.push_back(ThreadsCpu(r));
        }
        const Spread c = Of(cpu);
        medianCpu[who.Name] = c.Median;
        medianFineCpu[who.Name] = Of(fine).Median;
        std::printf("%-44s | %5.2f [%4.2f-%4.2f]%16s | %10.0f | %6.3f\n", who.Name.c_str(), c.Median, c.Low,
                    c.High, "", Of(wake).Median, medianFineCpu[who.Name]);
        // The first run decides whether there is a line for the X server; without one the figure
        // is still -1.
        if (list.front().XServerCpuPercent >= 0) {
            std::vector<double> x;
            for (const auto& r : list)
                x.push_back(r.XServerCpuPercent);
            std::printf("%-44s | %5.2f (not counted above)\n", "  its X server (Xvfb)", Of(x).Median);
        }
    }

    std::printf("\nPer thread (median over the rounds): CPU %% from schedstat / wake-ups per second\n");
    for (const auto& who : contenders) {
        const auto& list = runs[who.Name];
        if (list.empty() || !who.Ours)
            continue;
        std::map<std::string, std::vector<double>> cpu, wake;
        for (const auto& r : list) {
            std::map<std::string, std::pair<double, double>> byLabel;
            for (const auto& t : r.Threads) {
                // Compares addresses, which works because t is a reference into the same vector
                // that CallbackThread() searches. A copy of the element would not match.
                const std::string label = &t == CallbackThread(r) ? "stream callback (JACK)" : t.Label;
                // Threads that share a label within a run are added up first, so the median
                // further down is taken over runs and not over single threads.
                byLabel[label].first += t.CpuPercent;
                byLabel[label].second += t.WakeupsPerSecond;
            }
            for (const auto& [label, v] : byLabel) {
                cpu[label].push_back(v.first);
                wake[label].push_back(v.second);
            }
        }
        std::printf("  %s (output latency %u frames, %ld beat messages in the last run)\n", who.Name.c_str(),
                    list.back().LatencyFrames, list.back().Beats);
        for (const auto& [label, values] : cpu)
            std::printf("    %-28s %6.3f %%  %7.1f /s\n", label.c_str(), Of(values).Median,
                        Of(wake[label]).Median);
    }

    std::printf("\nGoals\n");
    // klick is added first when it is installed; otherwise the front entry is one of ours, and no
    // ratio can be formed.
    const auto klickCpu = medianCpu.find(contenders.front().Name);
    const bool haveKlick = !contenders.front().Ours && klickCpu != medianCpu.end() && klickCpu->second > 0;
    auto ratioLine = [&](const std::string& name, double goal) {
        if (!medianCpu.count(name))
            return;
        if (!haveKlick) {
            std::printf("  %-44s ratio to klick: no klick figure\n", name.c_str());
            return;
        }
        // Judged by the ratio of the medians: 1.2 % against klick's 2.4 % is 0.50 and holds a goal
        // of 0.6. The finer schedstat ratio is printed for comparison and does not decide.
        const double ratio = medianCpu[name] / klickCpu->second;
        const double fineRatio = medianFineCpu[name] / medianFineCpu[klickCpu->first];
        std::printf("  %-44s %.2f x klick (goal <= %.1f): %s  [schedstat: %.2f x]\n", name.c_str(), ratio,
                    goal, ratio <= goal ? "holds" : "MISSED", fineRatio);
    };
    ratioLine("ours, clicking (audio path), 120 BPM", 0.6);
    ratioLine("ours, timer path (MIDI, no port), 120 BPM", 0.7);
    ratioLine("window, clicking (audio path), 120 BPM", 0.8);
    for (const char* name : {"ours, stopped (stream open)", "window, stopped"}) {
        const auto& stopped = runs[name];
        if (stopped.empty())
            continue;
        std::vector<double> own, beyond, beyondWake, cpu;
        for (const auto& r : stopped) {
            own.push_back(OwnWakeups(r));
            const ThreadFigure* callback = CallbackThread(r);
            // The stream stays open while stopped, so its callback goes on running; its share is
            // taken out to leave what the rest of the process costs.
            beyond.push_back(ThreadsCpu(r) - (callback ? callback->CpuPercent : 0.0));
            beyondWake.push_back(r.WakeupsPerSecond - (callback ? callback->WakeupsPerSecond : 0.0));
            cpu.push_back(r.CpuPercent);
        }
        // The first and third goals are judged by the worst run, the total CPU by the median. A
        // goal of 0 is strict: a single wake-up in one 30 s run gives 0.03 per second and misses
        // it.
        const Spread w = Of(own), b = Of(beyond), bw = Of(beyondWake), c = Of(cpu);
        std::printf("  %s: wake-ups of our own named threads %.2f/s median, %.2f/s max (goal 0): %s\n", name,
                    w.Median, w.High, w.High == 0 ? "holds" : "MISSED");
        std::printf("  %s: wake-ups beyond the stream callback thread %.1f/s median, %.1f/s max\n", name,
                    bw.Median, bw.High);
        std::printf("  %s: CPU beyond the stream callback thread %.3f points median, %.3f max "
                    "(goal <= 0.05): %s\n",
                    name, b.Median, b.High, b.High <= 0.05 ? "holds" : "MISSED");
        std::printf("  %s: CPU %.3f %% median (goal <= 0.5): %s\n", name, c.Median,
                    c.Median <= 0.5 ? "holds" : "MISSED");
    }
    // A missed goal shows in the text alone; the exit code stays 0.
    return 0;
}
