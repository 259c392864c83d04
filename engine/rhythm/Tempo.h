#pragma once

#include <cstdint>

namespace rhythm {

constexpr uint16_t MinBpm = 25;
constexpr uint16_t MaxBpm = 250;
constexpr uint32_t SampleRate = 44100;

// Tempi are carried in thousandths of a beat per minute: the trainer's ramp moves in fractions of a
// BPM, while every tempo the user sets is a whole one (bpm × 1000).
constexpr uint32_t MilliBpm(uint16_t bpm) {
    return uint32_t{bpm} * 1000;
}

// Frames of one beat at 44100 Hz: 44100 × 60 / tempo, rounded half to even. For a whole tempo this is
// the click player's beat length. tempoMilli > 0. Threads: any.
uint32_t FramesPerBeatAt(uint32_t tempoMilli);

// Nanoseconds of one beat, 60 s / tempo, rounded half to even: the timer path's beat interval.
int64_t NanosecondsPerBeatAt(uint32_t tempoMilli);

// The tempo shown to the user: the nearest whole BPM, halves to even.
uint16_t WholeBpm(uint32_t tempoMilli);

} // namespace rhythm
