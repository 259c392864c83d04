#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Short MIDI messages on their way from the sending threads to a driver's real-time thread, each with
// the time it is due (nanoseconds on the monotonic clock; 0: as soon as possible). One reader; the
// writers take turns (the owner serialises them). Fixed room taken at construction: writing and reading
// never allocate, lock or wait, and a message that does not fit is dropped.
//
// The reader places the messages of one period of `frames` frames starting at frame `cycleStart`: a
// message goes at the frame its due time maps to, at the period's start when that frame has passed
// (late) or when it is not timed, and never before a message placed ahead of it. The first message due
// after the period stays for a later one, and so does every message behind it: the order is kept.
class TMidiOutQueue {
public:
    struct TEvent {
        int64_t DueNs = 0;
        uint8_t Bytes[3] = {};
        uint8_t Size = 0;
    };

    // Room for `capacity` messages (rounded up to a power of two).
    explicit TMidiOutQueue(std::size_t capacity);
    TMidiOutQueue(const TMidiOutQueue&) = delete;
    TMidiOutQueue& operator=(const TMidiOutQueue&) = delete;

    // A message of 1 to 3 bytes; false when it does not fit. Threads: one writer at a time.
    bool Push(const uint8_t* bytes, std::size_t size, int64_t dueNs);

    // Hands the messages of the period to write(offset, bytes, size) in order. frameOf(dueNs) gives the
    // frame a timed message is due at (JACK's wrapping 32-bit frame clock), asked once per message.
    // Returns by how many frames the latest of the timed messages was late; 0 when none was.
    // Threads: the reader.
    template <typename FrameOf, typename Write>
    uint32_t Take(uint32_t cycleStart, uint32_t frames, FrameOf frameOf, Write write);

    // Whether every message pushed so far has been handed out. Threads: any.
    bool Empty() const {
        return read_.load(std::memory_order_acquire) == written_.load(std::memory_order_acquire);
    }
    // Messages written after their frame had passed. Threads: any.
    uint64_t Late() const { return late_.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    const std::size_t mask_;
    std::unique_ptr<TEvent[]> events_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<uint64_t> late_{0};
    std::atomic<uint64_t> dropped_{0};
    // The frame of the oldest message, once asked (the reader's).
    bool frontPlaced_ = false;
    uint32_t frontFrame_ = 0;
};

template <typename FrameOf, typename Write>
uint32_t TMidiOutQueue::Take(uint32_t cycleStart, uint32_t frames, FrameOf frameOf, Write write) {
    uint32_t floor = 0;
    uint32_t lateBy = 0;
    for (std::size_t read = read_.load(std::memory_order_relaxed);
         read != written_.load(std::memory_order_acquire); ++read) {
        const TEvent& event = events_[read & mask_];
        uint32_t offset = floor;
        if (event.DueNs != 0) {
            if (!frontPlaced_) {
                frontFrame_ = frameOf(event.DueNs);
                frontPlaced_ = true;
            }
            // Frames wrap; the difference as signed tells past from future.
            const auto ahead = static_cast<int32_t>(frontFrame_ - cycleStart);
            if (ahead >= 0 && static_cast<uint32_t>(ahead) >= frames)
                return lateBy;
            if (ahead < 0) {
                late_.fetch_add(1, std::memory_order_relaxed);
                lateBy = std::max(lateBy, static_cast<uint32_t>(-ahead));
            } else if (static_cast<uint32_t>(ahead) > floor)
                offset = static_cast<uint32_t>(ahead);
        }
        write(offset, event.Bytes, event.Size);
        floor = offset;
        frontPlaced_ = false;
        read_.store(read + 1, std::memory_order_release);
    }
    return lateBy;
}

} // namespace platform
