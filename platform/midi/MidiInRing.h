#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Whole MIDI messages handed from a driver's real-time thread to an ordinary one: one writer, one
// reader, a fixed number of bytes taken at construction. Writing never allocates, locks or waits; a
// message that does not fit is dropped and counted.
class TMidiInRing {
public:
    explicit TMidiInRing(std::size_t capacity);
    TMidiInRing(const TMidiInRing&) = delete;
    TMidiInRing& operator=(const TMidiInRing&) = delete;

    // A message of at least one byte; false, and one more dropped, when the free space is too small.
    // Threads: the writer.
    bool Push(const uint8_t* bytes, std::size_t size);
    // Copies the oldest message into `out` (room for Capacity() bytes) and gives its size; nothing
    // when the ring is empty. Threads: the reader.
    bool Pop(uint8_t* out, std::size_t& size);

    std::size_t Capacity() const { return capacity_; }
    // Messages dropped since construction. Threads: any.
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void CopyIn(std::size_t at, const void* from, std::size_t size);
    void CopyOut(std::size_t at, void* to, std::size_t size) const;

    const std::size_t capacity_;
    std::unique_ptr<uint8_t[]> bytes_;
    // Running byte counts; the positions are these modulo the capacity.
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<uint64_t> dropped_{0};
};

} // namespace platform
