#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace platform {

// Window message numbers the engine and the MIDI layer post.
constexpr uint32_t WM_USER = 1024;

struct TMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
};

// Receives posted messages on the GUI thread. A target must be registered with the pump while it can
// receive; messages for a target that has gone are dropped, not delivered to freed memory.
class TMessageTarget {
public:
    virtual ~TMessageTarget();
    virtual void HandleMessage(const TMessage& message) = 0;
};

// Called for a message that is dropped instead of delivered (queue full, target gone), so that a
// message whose LParam owns an object can free it. Runs on the thread that drops the message.
using TMessageDisposer = void (*)(const TMessage& message);

// Posts a message from any thread without allocating, locking or blocking: a fixed-capacity
// lock-free queue and an eventfd wake-up. Returns false, and counts the drop, when the queue is full
// or the target is null. The GUI thread delivers the message in the pump.
bool PostMessage(TMessageTarget* target, uint32_t msg, intptr_t wParam, intptr_t lParam,
                 TMessageDisposer disposer = nullptr);

// Messages dropped because the queue was full, since the start of the process.
uint64_t DroppedMessageCount();

// The GUI side of the posted-message queue, created on the GUI thread; it delivers through a socket
// notifier when a Qt event loop runs, and DeliverPostedMessages() drains by hand. At most one pump
// lives at a time: constructing a second raises platform::Exception. The wake-up descriptor is made by
// the first pump and kept open for the rest of the process, so a poster never writes into a number
// that has been closed and reused.
class TMessagePump {
public:
    static constexpr std::size_t Capacity = 1024;

    TMessagePump();
    ~TMessagePump();
    TMessagePump(const TMessagePump&) = delete;
    TMessagePump& operator=(const TMessagePump&) = delete;

    // The living pump; raises platform::Exception when there is none.
    static TMessagePump& Instance();

    void Register(TMessageTarget* target);
    void Unregister(TMessageTarget* target);

    // Delivers every message queued so far; returns how many reached a target.
    std::size_t DeliverPostedMessages();

    // The file descriptor that becomes readable when messages wait (for an event loop to watch).
    int WakeupDescriptor() const;

private:
    std::unordered_set<TMessageTarget*> targets_;
};

} // namespace platform
