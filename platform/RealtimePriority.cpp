/*
 * Raises the calling thread to real-time scheduling, by a direct SCHED_FIFO request first and
 * through RealtimeKit on D-Bus when that is refused. The D-Bus way reads the service's two limits,
 * brings RLIMIT_RTTIME within one, caps the priority at the other and then sends the request; a
 * step that fails ends it with false. The returned TRealtimeGrant tells which way worked.
 */
#include "RealtimePriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

constexpr const char* Service = "org.freedesktop.RealtimeKit1";
constexpr const char* Path = "/org/freedesktop/RealtimeKit1";

class TQtRealtimeKit : public TRealtimeKit {
public:
    bool MakeThreadRealtime(pid_t tid, uint32_t priority) override {
        if (!QCoreApplication::instance() || !SystemBusMayExist())
            return false;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        const QVariant maxPriority = Property(bus, "MaxRealtimePriority");
        const QVariant maxRtTime = Property(bus, "RTTimeUSecMax");
        if (!maxPriority.isValid() || !maxRtTime.isValid())
            return false;
        // The service only serves a process that cannot hog the processor: its RLIMIT_RTTIME must be
        // within the service's limit. A thread that runs that long without sleeping gets SIGXCPU; ours
        // sleep between beats.
        const rlim_t limit = static_cast<rlim_t>(maxRtTime.toLongLong());
        rlimit current{};
        if (::getrlimit(RLIMIT_RTTIME, &current) != 0)
            return false;
        // Lowers the hard limit too, for the whole process, and an unprivileged process cannot
        // raise it again. With a service limit of 200000, a hard limit of 300000 becomes 200000
        // and one of 100000 stays.
        if (current.rlim_max == RLIM_INFINITY || current.rlim_max > limit) {
            const rlimit wanted{limit, limit};
            if (::setrlimit(RLIMIT_RTTIME, &wanted) != 0)
                return false;
        }
        // A priority of 80 against a service maximum of 20 asks for 20.
        const uint32_t granted = std::min<uint32_t>(priority, static_cast<uint32_t>(maxPriority.toInt()));
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, "MakeThreadRealtime");
        // The C++ types set the D-Bus signature, an unsigned 64-bit and an unsigned 32-bit number,
        // so the casts matter.
        call << QVariant::fromValue(static_cast<qulonglong>(tid)) << QVariant::fromValue(granted);
        return bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
    }

private:
    static bool SystemBusMayExist() {
        return std::getenv("DBUS_SYSTEM_BUS_ADDRESS") || ::access("/run/dbus/system_bus_socket", F_OK) == 0 ||
               ::access("/var/run/dbus/system_bus_socket", F_OK) == 0;
    }

    static QVariant Property(QDBusConnection& bus, const char* name) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(Service, Path, "org.freedesktop.DBus.Properties", "Get");
        get << QString(Service) << QString(name);
        const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // Get wraps the value in a D-Bus variant, which is unwrapped here so that the caller can
        // convert it to a number.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
};

} // namespace

TRealtimeKit& SystemRealtimeKit() {
    static TQtRealtimeKit kit;
    return kit;
}

TRealtimeGrant MakeCurrentThreadRealtime(int priority, TRealtimeKit& kit) {
    const sched_param param{priority};
    if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0)
        return TRealtimeGrant::rtDirect;
    // The service is another process and knows the thread by its kernel id, not by a pthread_t.
    if (kit.MakeThreadRealtime(::gettid(), static_cast<uint32_t>(priority)))
        return TRealtimeGrant::rtRealtimeKit;
    return TRealtimeGrant::rtNone;
}

} // namespace platform
