/*
 * Holds the writer's side of the queue: Push fills a slot and then publishes it to Take by
 * advancing written_.
 */
#include "MidiOutQueue.h"

#include <bit>

namespace platform {

TMidiOutQueue::TMidiOutQueue(std::size_t capacity)
    : mask_(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity) - 1),
      events_(std::make_unique<TEvent[]>(mask_ + 1)) {}

bool TMidiOutQueue::Push(const uint8_t* bytes, std::size_t size, int64_t dueNs) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    // The difference is the number of messages waiting; with 8 slots the mask is 7, so the ninth
    // is refused.
    if (size == 0 || size > 3 || written - read_.load(std::memory_order_acquire) > mask_) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    TEvent& event = events_[written & mask_];
    event.DueNs = dueNs;
    event.Size = static_cast<uint8_t>(size);
    for (std::size_t i = 0; i < size; ++i)
        event.Bytes[i] = bytes[i];
    written_.store(written + 1, std::memory_order_release);
    return true;
}

} // namespace platform
