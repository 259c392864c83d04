// A stand-in for the desktop's RealtimeKit on a private bus, for the test of the way through it: it
// serves org.freedesktop.RealtimeKit1 as the real service does for our calls (two properties and
// MakeThreadRealtime), and like it raises the thread to SCHED_RR only for a caller whose RLIMIT_RTTIME
// is within RTTimeUSecMax. Runs as root (CAP_SYS_NICE); prints "ready" once it serves, and one line
// per call it answered:
//   fake_realtimekit
//   called <tid> <priority> <granted|refused: why>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>

namespace {

constexpr qlonglong RtTimeMax = 200000;

// The caller's hard RLIMIT_RTTIME from /proc, or -1 when unlimited or unknown.
long long RtTimeLimitOf(uint pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max realtime timeout", 0) == 0) {
            const std::string hard = line.substr(47, 21);
            return hard.find("unlimited") != std::string::npos ? -1 : std::stoll(hard);
        }
    return -1;
}

} // namespace

class TFakeRealtimeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ MaxRealtimePriority)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ RTTimeUSecMax)

public:
    int MaxRealtimePriority() const { return 20; }
    qlonglong RTTimeUSecMax() const { return RtTimeMax; }

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority) {
        const uint pid = connection().interface()->servicePid(message().service());
        const long long limit = RtTimeLimitOf(pid);
        std::string outcome = "granted";
        if (limit < 0 || limit > RtTimeMax) {
            outcome = "refused: RLIMIT_RTTIME " + std::to_string(limit);
        } else {
            const sched_param param{int(priority)};
            if (::syscall(SYS_sched_setscheduler, pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &param) != 0)
                outcome = "refused: sched_setscheduler failed";
        }
        std::printf("called %llu %u %s\n", thread, priority, outcome.c_str());
        std::fflush(stdout);
        if (outcome != "granted")
            sendErrorReply(QDBusError::AccessDenied, QString::fromStdString(outcome));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    TFakeRealtimeKit kit;
    if (!bus.registerObject("/org/freedesktop/RealtimeKit1", &kit,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.freedesktop.RealtimeKit1")) {
        std::printf("cannot serve on the bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_realtimekit.moc"
