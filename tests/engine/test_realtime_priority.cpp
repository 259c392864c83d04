// Real-time scheduling of the metronome thread: SCHED_FIFO where RLIMIT_RTPRIO (or privilege) allows
// it, RealtimeKit where it does not, and one line on stderr where neither helps. Rlimits and user ids
// are the process's, so each case that changes them runs in a child process of its own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "SpawnedChild.h"
#include "StderrCapture.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/RealtimePriority.h"

using namespace engine;
using platform::TRealtimeGrant;

namespace {

// Runs `body` in a forked child (the test program has no other thread at that point) and returns
// what it wrote, or a note of how it ended.
std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = body();
        const ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == ssize_t(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (child ended with status " + std::to_string(status) + ")";
    return text;
}

// Whether the process may raise its threads to real-time scheduling: RLIMIT_RTPRIO raised to 10, or
// CAP_SYS_NICE (root's, unless a container took it away), which allows it whatever the limit says.
bool AllowRealtime() {
    const rlimit ten{10, 10};
    if (::setrlimit(RLIMIT_RTPRIO, &ten) == 0)
        return true;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("CapEff:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16) & (1ull << 23);
    return false;
}

// Limits real-time priority to 0 and gives up root's privilege, which would allow it anyway.
bool BecomeUnprivilegedWithoutRealtime() {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_RTPRIO, &none) != 0)
        return false;
    if (::geteuid() == 0)
        return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
    return true;
}

// The thread of this process named `name`, or 0.
pid_t ThreadNamed(const std::string& name) {
    DIR* tasks = ::opendir("/proc/self/task");
    pid_t found = 0;
    while (const dirent* entry = tasks ? ::readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            found = std::atoi(entry->d_name);
    }
    if (tasks)
        ::closedir(tasks);
    return found;
}

std::string PolicyName(int policy) {
    switch (policy & ~SCHED_RESET_ON_FORK) {
    case SCHED_OTHER:
        return "OTHER";
    case SCHED_FIFO:
        return "FIFO";
    case SCHED_RR:
        return "RR";
    default:
        return std::to_string(policy);
    }
}

// Starts a metronome thread, waits until its loop has asked, and describes what it got:
// "<grant> <policy> <priority>".
std::string StartMetronomeThread() {
    ResetMetronomeState();
    TNewThreadManager manager;
    TTaktolinoPortaudioThread thread(manager, &AudioStreamCallback, true);
    thread.Resume();
    for (int i = 0; i < 500 && thread.RealtimeGrant() == TRealtimeGrant::rtNotAsked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const pid_t tid = ThreadNamed("metronome");
    sched_param param{};
    const int policy = tid ? ::sched_getscheduler(tid) : -1;
    if (tid)
        ::sched_getparam(tid, &param);
    return std::to_string(int(thread.RealtimeGrant())) + " " + PolicyName(policy) + " " +
           std::to_string(param.sched_priority);
}

std::string Expected(TRealtimeGrant grant, const char* policy, int priority) {
    return std::to_string(int(grant)) + " " + policy + " " + std::to_string(priority);
}

class ScriptedKit : public platform::TRealtimeKit {
public:
    explicit ScriptedKit(bool answer) : answer_(answer) {}
    bool MakeThreadRealtime(pid_t tid, uint32_t priority) override {
        calls << tid << ":" << priority << " ";
        return answer_;
    }
    std::ostringstream calls;

private:
    bool answer_;
};

} // namespace

TEST(RealtimePriority, WhereRealtimeIsAllowedTheMetronomeThreadRunsFifoBelowJack) {
    const std::string got = InChild([] {
        if (!AllowRealtime())
            return std::string("skip");
        testsupport::TStderrCapture capture;
        const std::string described = StartMetronomeThread();
        return described + (capture.Text().empty() ? "" : " (said: " + capture.Text() + ")");
    });
    if (got == "skip")
        GTEST_SKIP() << "neither RLIMIT_RTPRIO nor CAP_SYS_NICE allows real-time scheduling here";
    EXPECT_EQ(got, Expected(TRealtimeGrant::rtDirect, "FIFO", TTaktolinoPortaudioThread::RealtimePriority))
        << "a quiet success";
}

TEST(RealtimePriority, WithoutLimitOrRealtimeKitTheThreadRunsOnAndSaysSoOnce) {
    const std::string got = InChild([] {
        if (!BecomeUnprivilegedWithoutRealtime())
            return std::string("could not drop the privilege");
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/taktolino-no-bus", 1);
        testsupport::TStderrCapture capture;
        const std::string first = StartMetronomeThread();
        const std::string second = StartMetronomeThread();
        const std::string said = capture.Text();
        std::size_t lines = 0;
        for (char c : said)
            lines += c == '\n';
        return first + " | " + second + " | " + std::to_string(lines) + " line: " + said;
    });
    const std::string none = Expected(TRealtimeGrant::rtNone, "OTHER", 0);
    EXPECT_EQ(got.substr(0, got.find(" line: ")), none + " | " + none + " | 1");
    EXPECT_NE(got.find("taktolino: keine Echtzeit-Priorität"), std::string::npos) << got;
}

// The order of the ways: directly first, RealtimeKit only when that is refused, nothing when both are.
struct WayCase {
    const char* what;
    bool limitAllows;
    bool kitAnswers;
    TRealtimeGrant grant;
    bool kitAsked;
    friend void PrintTo(const WayCase& c, std::ostream* os) { *os << c.what; }
};

class RealtimeWays : public ::testing::TestWithParam<WayCase> {};

TEST_P(RealtimeWays, DirectThenRealtimeKitThenNothing) {
    const WayCase& c = GetParam();
    const std::string got = InChild([&] {
        if (c.limitAllows) {
            if (!AllowRealtime())
                return std::string("skip");
        } else if (!BecomeUnprivilegedWithoutRealtime()) {
            return std::string("could not drop the privilege");
        }
        ScriptedKit kit(c.kitAnswers);
        const TRealtimeGrant grant = platform::MakeCurrentThreadRealtime(5, kit);
        return std::to_string(int(grant)) + " " + kit.calls.str() + "| " + std::to_string(::gettid());
    });
    if (got == "skip")
        GTEST_SKIP() << "neither RLIMIT_RTPRIO nor CAP_SYS_NICE allows real-time scheduling here";
    const std::string tid = got.substr(got.rfind("| ") + 2);
    const std::string expected =
        std::to_string(int(c.grant)) + " " + (c.kitAsked ? tid + ":5 " : std::string()) + "| " + tid;
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealtimeWays,
    ::testing::Values(WayCase{"limitAllows", true, true, TRealtimeGrant::rtDirect, false},
                      WayCase{"realtimeKitGrants", false, true, TRealtimeGrant::rtRealtimeKit, true},
                      WayCase{"neither", false, false, TRealtimeGrant::rtNone, true}),
    [](const auto& info) { return std::string(info.param.what); });

namespace {

bool HasCapSysNice() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("CapEff:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16) & (1ull << 23);
    return false;
}

} // namespace

// An unprivileged process whose limit allows no real-time priority, on a desktop with RealtimeKit: a
// stand-in for the service (tests/engine/fake_realtimekit.cpp) on a private bus, which like the real
// one serves only a process whose RLIMIT_RTTIME is bounded, raises the metronome thread.
TEST(RealtimePriority, WithoutTheLimitRealtimeKitOnTheSystemBusRaisesTheThread) {
    if (!HasCapSysNice())
        GTEST_SKIP() << "the stand-in for RealtimeKit needs CAP_SYS_NICE, as the real service has";
    char folder[] = "/tmp/taktolino-rtkit-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::chmod(folder, 0755); // the unprivileged client reaches the socket
    const std::string dir = folder, socket = dir + "/system_bus_socket";
    {
        std::ofstream config(dir + "/bus.conf");
        config << "<busconfig><type>session</type><listen>unix:path=" << socket
               << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                  "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                  "</policy></busconfig>\n";
    }
    const std::string address = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + socket;
    std::string got;
    {
        testsupport::TChild bus(
            {"sh", "-c",
             "exec dbus-daemon --config-file=" + dir +
                 "/bus.conf --nofork --print-address 2>/dev/null"}); // it warns of fd limits
        ASSERT_NE(bus.ReadLine(std::chrono::seconds(10)), "") << "dbus-daemon did not start";
        testsupport::TChild kit({TAKTOLINO_FAKE_REALTIMEKIT}, {address});
        ASSERT_EQ(kit.ReadLine(std::chrono::seconds(10)), "ready\n");
        got = InChild([&] {
            if (!BecomeUnprivilegedWithoutRealtime())
                return std::string("could not drop the privilege");
            ::putenv(const_cast<char*>(address.c_str()));
            int argc = 1;
            char name[] = "tests_engine_realtime";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv); // QtDBus needs it
            const std::string described = StartMetronomeThread();
            rlimit rtTime{};
            ::getrlimit(RLIMIT_RTTIME, &rtTime);
            return described + " rttime " + std::to_string(rtTime.rlim_max);
        });
        const std::string call = kit.ReadLine(std::chrono::seconds(5));
        EXPECT_NE(call.find(" 5 granted"), std::string::npos) << call;
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(got,
              Expected(TRealtimeGrant::rtRealtimeKit, "RR", TTaktolinoPortaudioThread::RealtimePriority) +
                  " rttime 200000");
}
