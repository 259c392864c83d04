#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "MidiOutQueue.h"

typedef struct _jack_port jack_port_t;

namespace platform {

class TMidiFrameGrid;

// A MIDI output port of our JACK client (TJackMidiClient). Senders queue each message with the time it
// is due; JACK's process thread writes it into the period that holds that time plus the client's
// latency, at its frame, so that every click comes the same fixed time after it was due. Messages
// without a time go at the start of the next period.
class TJackMidiOut {
public:
    TJackMidiOut(jack_port_t* port, uint32_t latencyFrames);
    TJackMidiOut(const TJackMidiOut&) = delete;
    TJackMidiOut& operator=(const TJackMidiOut&) = delete;

    jack_port_t* Port() const { return port_; }

    // Queues a short message; dueNs 0 for as soon as possible. False when the queue is full.
    // Threads: any ordinary one (senders take turns on a lock of this port; the process thread never
    // takes it).
    bool Send(const uint8_t* bytes, std::size_t size, int64_t dueNs);

    // Fills the port's buffer for the period. `estimate(dueNs)` is the server's frame for a due time.
    // Threads: JACK's process thread.
    template <typename Estimate>
    void Process(uint32_t cycleStart, uint32_t frames, TMidiFrameGrid& grid, Estimate estimate);

    // Whether everything sent has been written to the port. Threads: any.
    bool Drained() const { return queue_.Empty(); }
    // Messages written after their frame had passed, and messages the queue had no room for.
    uint64_t Late() const { return queue_.Late(); }
    uint64_t Dropped() const { return queue_.Dropped(); }

private:
    void* ClearedBuffer(uint32_t frames);
    static void Write(void* buffer, uint32_t offset, const uint8_t* bytes, std::size_t size);

    jack_port_t* const port_;
    const uint32_t latencyFrames_;
    std::mutex sendMutex_;
    TMidiOutQueue queue_;
};

} // namespace platform

#include <algorithm>

#include "MidiFrameGrid.h"

namespace platform {

template <typename Estimate>
void TJackMidiOut::Process(uint32_t cycleStart, uint32_t frames, TMidiFrameGrid& grid, Estimate estimate) {
    void* buffer = ClearedBuffer(frames);
    uint32_t gridEarlyBy = 0;
    const auto frameOf = [&](int64_t dueNs) {
        const uint32_t server = estimate(dueNs);
        const uint32_t frame = grid.FrameOf(dueNs, server) + latencyFrames_;
        // Late on the grid but in time by the server's own estimate: the grid lies too early. (Late by
        // both, the sender woke late, which says nothing about the grid.)
        const auto onGrid = static_cast<int32_t>(frame - cycleStart);
        const auto byServer = static_cast<int32_t>(server + latencyFrames_ - cycleStart);
        if (onGrid < 0 && byServer >= 0)
            gridEarlyBy = std::max(gridEarlyBy, static_cast<uint32_t>(-onGrid));
        return frame;
    };
    queue_.Take(cycleStart, frames, frameOf, [&](uint32_t offset, const uint8_t* bytes, std::size_t size) {
        Write(buffer, offset, bytes, size);
    });
    if (gridEarlyBy > 0)
        grid.Delay(gridEarlyBy);
}

} // namespace platform
