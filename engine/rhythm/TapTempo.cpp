/*
 * Derives a tempo from the span between the oldest and newest kept taps.
 */
#include "TapTempo.h"

#include <algorithm>

#include "Rounding.h"
#include "Tempo.h"

namespace rhythm {

std::optional<uint16_t> TTapTempo::Tap(platform::TMonotonicTime now) {
    // A time before the last tap also starts a new series; a gap of exactly two seconds does not.
    if (count_ > 0 && (now < taps_[count_ - 1] || now - taps_[count_ - 1] > SeriesPause))
        count_ = 0;
    if (count_ == MaxTaps) {
        std::copy(taps_.begin() + 1, taps_.end(), taps_.begin());
        --count_;
    }
    taps_[count_++] = now;
    if (count_ < 2)
        return std::nullopt;
    // Mean interval = span / intervals, so the tempo is 60 s × intervals / span.
    const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(now - taps_[0]).count();
    const uint64_t intervals = static_cast<uint64_t>(count_ - 1);
    if (span <= 0)
        return MaxBpm;
    // Taps at 0, 500 and 1000 ms: 60 s × 2 / 1 s = 120 BPM.
    const uint64_t bpm = RoundHalfEven(uint64_t{60'000'000'000} * intervals, static_cast<uint64_t>(span));
    return static_cast<uint16_t>(std::clamp<uint64_t>(bpm, MinBpm, MaxBpm));
}

} // namespace rhythm
