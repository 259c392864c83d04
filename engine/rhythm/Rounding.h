#pragma once

#include <cstdint>

namespace rhythm {

// num / den rounded to the nearest integer, halves to the even neighbour (the program's rule for every
// conversion to a whole number), in exact integer arithmetic. den > 0. Threads: any.
constexpr uint64_t RoundHalfEven(uint64_t num, uint64_t den) {
    uint64_t quotient = num / den;
    const uint64_t twice = 2 * (num % den);
    if (twice > den || (twice == den && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

// The same for a signed numerator: the rounding is symmetric about zero. den > 0.
constexpr int64_t RoundHalfEven(int64_t num, int64_t den) {
    const auto magnitude = static_cast<int64_t>(
        RoundHalfEven(static_cast<uint64_t>(num < 0 ? -num : num), static_cast<uint64_t>(den)));
    return num < 0 ? -magnitude : magnitude;
}

} // namespace rhythm
