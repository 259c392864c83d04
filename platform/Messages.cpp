#include "Messages.h"

#include "Exceptions.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/eventfd.h>
#endif

namespace platform {

namespace {

struct Posted {
    TMessageTarget* target;
    TMessage message;
    TMessageDisposer disposer;
};

// Bounded multi-producer queue after Dmitry Vyukov's design: each cell carries a sequence number, so
// producers claim cells with one compare-and-swap and the consumer never waits for a lock.
class PostedQueue {
public:
    PostedQueue() {
        for (std::size_t i = 0; i < cells_.size(); ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool Push(const Posted& item) {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & Mask];
            std::size_t seq = cell.sequence.load(std::memory_order_acquire);
            auto diff = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos);
            if (diff == 0) {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    cell.item = item;
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false; // full
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    bool Pop(Posted& out) {
        std::size_t pos = head_.load(std::memory_order_relaxed);
        Cell& cell = cells_[pos & Mask];
        std::size_t seq = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos + 1) < 0)
            return false; // empty, or a producer is still writing this cell
        out = cell.item;
        cell.sequence.store(pos + Mask + 1, std::memory_order_release);
        head_.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

private:
    static constexpr std::size_t Mask = TMessagePump::Capacity - 1;
    static_assert((TMessagePump::Capacity & Mask) == 0, "capacity must be a power of two");
    struct Cell {
        std::atomic<std::size_t> sequence;
        Posted item;
    };
    std::array<Cell, TMessagePump::Capacity> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

PostedQueue& Queue() {
    static PostedQueue queue;
    return queue;
}

std::atomic<uint64_t> droppedCount{0};

// The wake-up descriptors; -1 until the first pump creates them. They stay open for the rest of the
// process: a poster may have loaded the number just before a pump goes away, and a closed number
// would soon name a file the GUI opened, which would then receive the poster's 8 bytes.
std::atomic<int> wakeReadFd{-1};
std::atomic<int> wakeWriteFd{-1};

// The one pump that lives; a second one would take messages meant for the first one's targets.
std::atomic<TMessagePump*> livePump{nullptr};

void Drop(const Posted& item) {
    droppedCount.fetch_add(1, std::memory_order_relaxed);
    if (item.disposer)
        item.disposer(item.message);
}

} // namespace

TMessageTarget::~TMessageTarget() = default;

bool PostMessage(TMessageTarget* target, uint32_t msg, intptr_t wParam, intptr_t lParam,
                 TMessageDisposer disposer) {
    Posted item{target, TMessage{msg, wParam, lParam}, disposer};
    if (!target || !Queue().Push(item)) {
        Drop(item);
        return false;
    }
    int fd = wakeWriteFd.load(std::memory_order_acquire);
    if (fd >= 0) {
        uint64_t one = 1;
        // Non-blocking; a full counter or pipe already means "wake up".
        [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
    }
    return true;
}

uint64_t DroppedMessageCount() {
    return droppedCount.load(std::memory_order_relaxed);
}

namespace {

// Creates the wake-up descriptors once. Threads: the GUI thread (pumps are made there only).
void CreateWakeupDescriptors() {
    if (wakeReadFd.load(std::memory_order_acquire) >= 0)
        return;
#if defined(__linux__)
    int readFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int writeFd = readFd;
#else
    int fds[2] = {-1, -1};
    if (::pipe(fds) == 0) {
        for (int fd : fds) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    int readFd = fds[0];
    int writeFd = fds[1];
#endif
    if (readFd < 0)
        throw Exception("The message queue's wake-up descriptor could not be created");
    wakeReadFd.store(readFd, std::memory_order_release);
    wakeWriteFd.store(writeFd, std::memory_order_release);
}

} // namespace

TMessagePump::TMessagePump() {
    TMessagePump* none = nullptr;
    if (!livePump.compare_exchange_strong(none, this))
        throw Exception("A message pump already exists; a process has one");
    try {
        CreateWakeupDescriptors();
    } catch (...) {
        livePump.store(nullptr);
        throw;
    }
}

TMessagePump::~TMessagePump() {
    targets_.clear();
    DeliverPostedMessages(); // frees what is still queued through the disposers
    livePump.store(nullptr);
}

TMessagePump& TMessagePump::Instance() {
    TMessagePump* pump = livePump.load();
    if (!pump)
        throw Exception("No message pump exists");
    return *pump;
}

void TMessagePump::Register(TMessageTarget* target) {
    targets_.insert(target);
}

void TMessagePump::Unregister(TMessageTarget* target) {
    targets_.erase(target);
}

std::size_t TMessagePump::DeliverPostedMessages() {
    if (const int fd = WakeupDescriptor(); fd >= 0) {
        uint64_t buffer[64];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    std::size_t delivered = 0;
    Posted item;
    while (Queue().Pop(item)) {
        if (targets_.count(item.target)) {
            item.target->HandleMessage(item.message);
            ++delivered;
        } else {
            Drop(item);
        }
    }
    return delivered;
}

int TMessagePump::WakeupDescriptor() const {
    return wakeReadFd.load(std::memory_order_acquire);
}

} // namespace platform
