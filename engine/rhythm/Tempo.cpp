/*
 * Converts tempi in thousandths of a BPM to beat lengths and whole BPM.
 */
#include "Tempo.h"

#include "Rounding.h"

namespace rhythm {

uint32_t FramesPerBeatAt(uint32_t tempoMilli) {
    // At 120 BPM: 2646000000 / 120000 = 22050 frames.
    return static_cast<uint32_t>(RoundHalfEven(uint64_t{SampleRate} * 60 * 1000, tempoMilli));
}

int64_t NanosecondsPerBeatAt(uint32_t tempoMilli) {
    return static_cast<int64_t>(RoundHalfEven(uint64_t{60} * 1000000000 * 1000, tempoMilli));
}

uint16_t WholeBpm(uint32_t tempoMilli) {
    return static_cast<uint16_t>(RoundHalfEven(uint64_t{tempoMilli}, 1000));
}

} // namespace rhythm
