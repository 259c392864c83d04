#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "MidiSystem.h"

namespace platform {

// What every backend's open input port does alike: the queue of receive buffers, started and stopped,
// and the hand-over of arriving bytes to the callback. A backend feeds it what its driver received.
//
// Delivery and Stop/Reset/Close exclude each other, so once Stop returns no callback is running. The
// callback may add buffers back (that takes only the queue's own lock). The queue links the caller's
// headers through their Next field and allocates nothing. Delivery takes locks: it runs on an
// ordinary thread, never on a driver's real-time one.
class TMidiInPort {
public:
    TMidiInPort(TMidiInProc callback, uintptr_t instance);
    virtual ~TMidiInPort() = default;
    TMidiInPort(const TMidiInPort&) = delete;
    TMidiInPort& operator=(const TMidiInPort&) = delete;

    TMidiHandle Handle() { return static_cast<TMidiHandle>(reinterpret_cast<uintptr_t>(this)); }
    static TMidiInPort* FromHandle(TMidiHandle handle) {
        return reinterpret_cast<TMidiInPort*>(static_cast<uintptr_t>(handle));
    }

    TMidiResult Prepare(TMidiHeader& header);
    TMidiResult AddBuffer(TMidiHeader& header);
    TMidiResult Unprepare(TMidiHeader& header);
    TMidiResult Start();
    TMidiResult Stop();
    TMidiResult Reset();
    // A port still holding buffers cannot be closed.
    TMidiResult CanClose();

    // A whole message: system-exclusive when it starts with F0, else short. Threads: the delivering one.
    void Deliver(const uint8_t* bytes, std::size_t size);
    // A short message of one to three bytes; ignored while stopped. Threads: the delivering one.
    void DeliverShort(const uint8_t* bytes, std::size_t size);
    // A whole system-exclusive message, split over the queued buffers; the last chunk is marked done.
    // Bytes for which no buffer is queued are lost. Threads: the delivering one.
    void DeliverSysEx(const uint8_t* bytes, std::size_t size);
    // MIM_ERROR or MIM_LONGERROR with its parameter. Threads: the delivering one.
    void DeliverError(uint32_t message, uintptr_t param);

private:
    TMidiHeader* NextBuffer();
    uintptr_t MillisecondsSinceStart() const;

    const TMidiInProc callback_;
    const uintptr_t instance_;
    std::mutex deliveryMutex_;
    bool started_ = false; // under deliveryMutex_
    std::chrono::steady_clock::time_point startTime_{};
    std::mutex queueMutex_;
    TMidiHeader* first_ = nullptr; // the queue, under queueMutex_
    TMidiHeader* last_ = nullptr;
};

} // namespace platform
