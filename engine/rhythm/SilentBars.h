#pragma once

#include <cstdint>

namespace rhythm {

// Gap click: X bars played, then Y bars silent, repeating; and, on its own, one random silent beat
// in every played bar. The beat messages go on throughout, so the lamps keep the bar.
struct TGapSettings {
    uint8_t PlayBars = 0;   // X; 0 or a Y of 0: no silent bars
    uint8_t SilentBars = 0; // Y
    bool RandomBeat = false;
    uint32_t Seed = 1; // of the random silent beats; the same seed gives the same beats every session

    bool operator==(const TGapSettings&) const = default;
};

constexpr uint8_t MaxGapBars = 64;

bool SilentBarsOn(const TGapSettings& gap);

// True when bar `bar` (0-based, counted from the first bar after the count-in) is silent.
// Threads: any.
bool IsSilentBar(const TGapSettings& gap, uint32_t bar);

// The random silent beats: a 32-bit xorshift generator, small enough to live in the sequencer's
// position and be handed over with it. Never beat 1, so the bar keeps its anchor. Threads: any.
class TRandomBeats {
public:
    TRandomBeats() = default;
    explicit TRandomBeats(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}

    // A beat of 2..beats (beats >= 2), uniformly; 0 for a bar of fewer than two beats.
    uint8_t Pick(uint8_t beats);

    bool operator==(const TRandomBeats&) const = default;

private:
    uint32_t state_ = 1;
};

} // namespace rhythm
