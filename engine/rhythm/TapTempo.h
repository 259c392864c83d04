#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/Sync.h"

namespace rhythm {

// Tempo by tapping: the mean of the intervals between the last taps (up to four taps, three
// intervals), rounded to a whole BPM (halves to even) and kept within 25..250. A pause of more than
// two seconds starts a new series with the tap that ends it. The time of each tap is passed in.
// Threads: GUI.
class TTapTempo {
public:
    static constexpr int MaxTaps = 4;
    static constexpr std::chrono::nanoseconds SeriesPause = std::chrono::seconds(2);

    // A tap at `now`: the tempo of the series so far; none for the first tap of a series.
    std::optional<uint16_t> Tap(platform::TMonotonicTime now);

    // Taps in the current series (at most MaxTaps are kept).
    int Taps() const { return count_; }
    void Reset() { count_ = 0; }

private:
    std::array<platform::TMonotonicTime, MaxTaps> taps_{}; // oldest first
    int count_ = 0;
};

} // namespace rhythm
