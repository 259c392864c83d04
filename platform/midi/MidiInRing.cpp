/*
 * Moves messages of varying length between two threads through a circular byte array, with two
 * running counters in place of a lock. Push copies a message in and then advances written_; Pop
 * copies it out and then advances read_. Each side stores only its own counter.
 */
#include "MidiInRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Each message is stored as its size followed by its bytes.
using TSize = uint32_t;
} // namespace

TMidiInRing::TMidiInRing(std::size_t capacity)
    : capacity_(capacity), bytes_(std::make_unique<uint8_t[]>(capacity)) {}

void TMidiInRing::CopyIn(std::size_t at, const void* from, std::size_t size) {
    // With a capacity of 16, four bytes at count 30 start at position 14: two go to 14 and 15, the
    // other two to 0 and 1.
    const std::size_t start = at % capacity_;
    const std::size_t first = std::min(size, capacity_ - start);
    std::memcpy(bytes_.get() + start, from, first);
    std::memcpy(bytes_.get(), static_cast<const uint8_t*>(from) + first, size - first);
}

void TMidiInRing::CopyOut(std::size_t at, void* to, std::size_t size) const {
    const std::size_t start = at % capacity_;
    const std::size_t first = std::min(size, capacity_ - start);
    std::memcpy(to, bytes_.get() + start, first);
    std::memcpy(static_cast<uint8_t*>(to) + first, bytes_.get(), size - first);
}

bool TMidiInRing::Push(const uint8_t* bytes, std::size_t size) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    const std::size_t free = capacity_ - (written - read_.load(std::memory_order_acquire));
    // Testing size against free first keeps the subtraction from wrapping below zero. With 10
    // bytes free, a message of 6 just fits beside its 4-byte size.
    if (size == 0 || size > free || free - size < sizeof(TSize)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const auto length = static_cast<TSize>(size);
    CopyIn(written, &length, sizeof length);
    CopyIn(written + sizeof length, bytes, size);
    // Stored last, with release, so that a reader who sees the new count also sees the bytes.
    written_.store(written + sizeof length + size, std::memory_order_release);
    return true;
}

bool TMidiInRing::Pop(uint8_t* out, std::size_t& size) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) == read)
        return false;
    TSize length = 0;
    CopyOut(read, &length, sizeof length);
    CopyOut(read + sizeof length, out, length);
    size = length;
    // Until this store the writer counts the message's room as taken and cannot overwrite it
    // during the copy.
    read_.store(read + sizeof length + length, std::memory_order_release);
    return true;
}

} // namespace platform
