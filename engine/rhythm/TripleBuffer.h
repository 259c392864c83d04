#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace rhythm {

// Hands whole values of a trivially copyable type from one writer thread to one reader thread: the
// reader always sees a value as it was written, never a mix of two, and neither side waits, locks or
// allocates. Three slots: the writer fills its back slot and swaps it with the middle one; the reader
// swaps its front slot with the middle one when a newer value lies there.
template <typename T> class TTripleBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit TTripleBuffer(const T& initial = T{}) { slots_.fill(initial); }

    // Threads: the one writer.
    void Write(const T& value) {
        slots_[back_] = value;
        back_ = middle_.exchange(static_cast<uint8_t>(back_ | Fresh), std::memory_order_acq_rel) & Index;
    }

    // Takes the newest written value, if there is one the reader has not seen; true when it did.
    // Threads: the one reader. Real-time safe.
    bool Fetch() {
        if ((middle_.load(std::memory_order_relaxed) & Fresh) == 0)
            return false;
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & Index;
        return true;
    }

    // The value the reader took last. Threads: the one reader.
    const T& Value() const { return slots_[front_]; }

private:
    static constexpr uint8_t Index = 3;
    static constexpr uint8_t Fresh = 4;

    std::array<T, 3> slots_;
    uint8_t front_ = 0;              // the reader's
    std::atomic<uint8_t> middle_{1}; // slot index, plus Fresh when the writer put a new value there
    uint8_t back_ = 2;               // the writer's
};

} // namespace rhythm
