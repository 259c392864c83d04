#include "SilentBars.h"

namespace rhythm {

bool SilentBarsOn(const TGapSettings& gap) {
    return gap.PlayBars > 0 && gap.SilentBars > 0;
}

bool IsSilentBar(const TGapSettings& gap, uint32_t bar) {
    return SilentBarsOn(gap) && bar % (uint32_t{gap.PlayBars} + gap.SilentBars) >= gap.PlayBars;
}

uint8_t TRandomBeats::Pick(uint8_t beats) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    if (beats < 2)
        return 0;
    // The high bits of xorshift are its best; the bias of the modulo over 2^16 is below 0.01 %.
    return static_cast<uint8_t>(2 + (state_ >> 16) % (beats - 1u));
}

} // namespace rhythm
