#pragma once

#include <cstdint>
#include <sys/types.h>

namespace platform {

// How a thread came to real-time scheduling, if it did.
enum class TRealtimeGrant : uint8_t { rtNotAsked, rtDirect, rtRealtimeKit, rtNone };

// The desktop's RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus), which raises a thread
// of an unprivileged process to real-time scheduling on its behalf.
class TRealtimeKit {
public:
    virtual ~TRealtimeKit() = default;
    // SCHED_RR at `priority` (capped at what the service allows) for thread `tid` of this process.
    // False when the service is not there or refuses. Threads: any; blocks for the D-Bus round trip.
    virtual bool MakeThreadRealtime(pid_t tid, uint32_t priority) = 0;
};

// The RealtimeKit on the system bus, through QtDBus. Needs the Qt application object (QtDBus warns
// without one): with none, or with no system bus, it answers false at once without a word.
TRealtimeKit& SystemRealtimeKit();

// Gives the calling thread SCHED_FIFO at `priority`: directly when RLIMIT_RTPRIO or the process's
// privilege allows it, else through `kit`; otherwise the thread stays as it is. Threads: the thread
// itself.
TRealtimeGrant MakeCurrentThreadRealtime(int priority, TRealtimeKit& kit = SystemRealtimeKit());

} // namespace platform
