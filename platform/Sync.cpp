/*
 * Builds an auto-reset event on one futex word, 0 or 1, and reads the steady clock in two units.
 * SetEvent turns the word to 1 and wakes a sleeper; a wait turns it back to 0, so several SetEvent
 * calls before one wait count as one.
 */
#include "Sync.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is 32 bits");

uint32_t* FutexWord(std::atomic<uint32_t>& word) {
    return reinterpret_cast<uint32_t*>(&word);
}

} // namespace

void TEvent::SetEvent() {
    // Only the change from 0 to 1 needs the system call: a word already 1 keeps a waiter from
    // falling asleep.
    if (signaled_.exchange(1, std::memory_order_acq_rel) == 0)
        ::syscall(SYS_futex, FutexWord(signaled_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

TWaitResult TEvent::WaitUntil(TMonotonicTime deadline) {
    using namespace std::chrono;
    timespec absolute{};
    const bool forever = deadline == TMonotonicTime::max();
    if (!forever) {
        const auto ns = duration_cast<nanoseconds>(deadline.time_since_epoch()).count();
        absolute.tv_sec = static_cast<time_t>(ns / 1000000000);
        absolute.tv_nsec = static_cast<long>(ns % 1000000000);
        // Division rounds towards zero: -1 ns gives 0 s and -1 ns, which becomes -1 s and
        // 999999999 ns.
        if (absolute.tv_nsec < 0) {
            absolute.tv_sec -= 1;
            absolute.tv_nsec += 1000000000;
        }
        // The kernel rejects negative seconds with EINVAL, and the loop would then spin; time zero
        // has passed as well and times out.
        if (absolute.tv_sec < 0)
            absolute = {};
    }
    for (;;) {
        if (signaled_.exchange(0, std::memory_order_acq_rel) == 1)
            return TWaitResult::wrSignaled;
        // FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC. It returns at once when the
        // word is no longer 0, that is when SetEvent came after the exchange above.
        const long rc = ::syscall(SYS_futex, FutexWord(signaled_), FUTEX_WAIT_BITSET_PRIVATE, 0,
                                  forever ? nullptr : &absolute, nullptr, FUTEX_BITSET_MATCH_ANY);
        // A signal that came together with the timeout still wins. Other returns go round again
        // with the same absolute deadline, so an interrupted wait is not prolonged.
        if (rc != 0 && errno == ETIMEDOUT)
            return signaled_.exchange(0, std::memory_order_acq_rel) == 1 ? TWaitResult::wrSignaled
                                                                         : TWaitResult::wrTimeout;
    }
}

TWaitResult TEvent::WaitFor(std::chrono::nanoseconds timeout) {
    const TMonotonicTime now = TMonotonicClock::now();
    // Adding the timeout to now could overflow here, so such a wait gets no deadline.
    if (timeout >= TMonotonicTime::max() - now)
        return WaitUntil(TMonotonicTime::max());
    return WaitUntil(now + timeout);
}

uint64_t GetTickCount64() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t MicroTick() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace platform
