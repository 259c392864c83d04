/*
 * Passes received MIDI bytes to a client callback: short messages packed into an integer,
 * system-exclusive ones copied into buffers the client has queued. A buffer goes through Prepare,
 * AddBuffer, then delivery or Reset, then Unprepare, and its flags record the stage.
 * deliveryMutex_ is held during each callback, so the callback must not call Start, Stop or Reset.
 * queueMutex_ covers only the list and flags; NextBuffer takes it inside deliveryMutex_ and
 * releases it before the callback runs, so that order must be kept.
 */
#include "MidiInPort.h"

#include <algorithm>
#include <cstring>

namespace platform {

TMidiInPort::TMidiInPort(TMidiInProc callback, uintptr_t instance)
    : callback_(callback), instance_(instance) {}

TMidiResult TMidiInPort::Prepare(TMidiHeader& header) {
    // A buffer of length zero would take a chunk of zero bytes in DeliverSysEx, and its loop would
    // make no progress with it.
    if (!header.Data || header.BufferLength == 0)
        return MidiErrInvalidParam;
    header.Flags |= MidiHeaderPrepared;
    return MidiNoError;
}

TMidiResult TMidiInPort::AddBuffer(TMidiHeader& header) {
    std::lock_guard lock(queueMutex_);
    if (!(header.Flags & MidiHeaderPrepared))
        return MidiErrUnprepared;
    if (header.Flags & MidiHeaderInQueue)
        return MidiErrStillPlaying;
    // Clears the done mark of the last use but keeps the prepared one, so a returned buffer can be
    // queued again without another Prepare.
    header.Flags = (header.Flags & ~MidiHeaderDone) | MidiHeaderInQueue;
    header.Next = nullptr;
    (last_ ? last_->Next : first_) = &header;
    last_ = &header;
    return MidiNoError;
}

TMidiResult TMidiInPort::Unprepare(TMidiHeader& header) {
    std::lock_guard lock(queueMutex_);
    if (header.Flags & MidiHeaderInQueue)
        return MidiErrStillPlaying;
    header.Flags &= ~MidiHeaderPrepared;
    return MidiNoError;
}

TMidiResult TMidiInPort::Start() {
    std::lock_guard lock(deliveryMutex_);
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
    return MidiNoError;
}

TMidiResult TMidiInPort::Stop() {
    std::lock_guard lock(deliveryMutex_);
    started_ = false;
    return MidiNoError;
}

TMidiResult TMidiInPort::Reset() {
    std::lock_guard lock(deliveryMutex_);
    started_ = false;
    // Each header is off the queue before its callback, so the callback may unprepare it. Adding
    // it back from there would feed this loop again.
    while (TMidiHeader* header = NextBuffer()) {
        header->Flags |= MidiHeaderDone;
        callback_(Handle(), MIM_LONGDATA, instance_, reinterpret_cast<uintptr_t>(header), 0);
    }
    return MidiNoError;
}

TMidiResult TMidiInPort::CanClose() {
    std::lock_guard lock(queueMutex_);
    return first_ ? MidiErrStillPlaying : MidiNoError;
}

TMidiHeader* TMidiInPort::NextBuffer() {
    std::lock_guard lock(queueMutex_);
    TMidiHeader* header = first_;
    if (!header)
        return nullptr;
    first_ = header->Next;
    // AddBuffer tells an empty queue by last_ being null; a stale pointer here would link the next
    // buffer behind one already handed out.
    if (!first_)
        last_ = nullptr;
    header->Next = nullptr;
    header->Flags &= ~MidiHeaderInQueue;
    return header;
}

uintptr_t TMidiInPort::MillisecondsSinceStart() const {
    return static_cast<uintptr_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime_)
            .count());
}

void TMidiInPort::Deliver(const uint8_t* bytes, std::size_t size) {
    if (size > 0 && bytes[0] == 0xF0)
        DeliverSysEx(bytes, size);
    else
        DeliverShort(bytes, size);
}

void TMidiInPort::DeliverShort(const uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(deliveryMutex_);
    if (!started_ || size == 0)
        return;
    uint32_t message = 0;
    // The first byte goes lowest: 90 3C 64 becomes 0x643C90. Bytes after the third are ignored.
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 3); ++i)
        message |= uint32_t{bytes[i]} << (8 * i);
    callback_(Handle(), MIM_DATA, instance_, message, MillisecondsSinceStart());
}

void TMidiInPort::DeliverSysEx(const uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(deliveryMutex_);
    if (!started_)
        return;
    std::size_t offset = 0;
    while (offset < size) {
        TMidiHeader* header = NextBuffer();
        if (!header)
            return;
        // A message of 600 bytes over buffers of 256 goes out as 256, 256 and 88 bytes, one
        // callback each.
        const std::size_t chunk = std::min<std::size_t>(size - offset, header->BufferLength);
        std::memcpy(header->Data, bytes + offset, chunk);
        header->BytesRecorded = static_cast<uint32_t>(chunk);
        offset += chunk;
        if (offset == size)
            header->Flags |= MidiHeaderDone;
        callback_(Handle(), MIM_LONGDATA, instance_, reinterpret_cast<uintptr_t>(header),
                  MillisecondsSinceStart());
    }
}

void TMidiInPort::DeliverError(uint32_t message, uintptr_t param) {
    std::lock_guard lock(deliveryMutex_);
    if (started_)
        callback_(Handle(), message, instance_, param, MillisecondsSinceStart());
}

} // namespace platform
