#include "MidiFrameGrid.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int64_t NsPerSecond = 1000000000;
// Beyond this span from the anchor the products below would come near the 64-bit limit; the grid then
// moves its anchor along itself, without a jump.
constexpr int64_t LongestSpanNs = 3600 * NsPerSecond;
// The average offset is kept in sixteenths of a frame, smoothed over about 8 messages.
constexpr int64_t DriftScale = 16;
constexpr int64_t DriftSmoothing = 8;
// Sound cards keep their rate to within some tens of ppm of the system clock; JACK's dummy driver on a
// busy machine falls behind by several hundred.
constexpr int64_t MaxFollowPpm = 1000;
} // namespace

TMidiFrameGrid::TMidiFrameGrid(uint32_t sampleRate) : rate_(sampleRate) {}

void TMidiFrameGrid::Reanchor() {
    anchored_ = false;
}

void TMidiFrameGrid::Delay(uint32_t frames) {
    const uint32_t by = frames + rate_ / 1000;
    anchorFrame_ += by;
    lastFrame_ += by;
    drift_ = 0;
}

void TMidiFrameGrid::SetSampleRate(uint32_t sampleRate) {
    if (sampleRate != rate_) {
        rate_ = sampleRate;
        anchored_ = false;
    }
}

uint32_t TMidiFrameGrid::Anchor(int64_t dueNs, uint32_t frame) {
    anchored_ = true;
    anchorNs_ = dueNs;
    anchorFrame_ = frame;
    drift_ = 0;
    lastNs_ = dueNs;
    lastFrame_ = frame;
    return frame;
}

int64_t TMidiFrameGrid::Slack() const {
    return int64_t{rate_} / 100 * DriftScale;
}

uint32_t TMidiFrameGrid::FrameOf(int64_t dueNs, uint32_t estimate) {
    // The messages of one beat (note on, note off, several ports) share its frame.
    if (anchored_ && dueNs == lastNs_)
        return lastFrame_;
    if (!anchored_)
        return Anchor(dueNs, estimate);
    const int64_t span = dueNs - anchorNs_;
    // Rounded to the nearest frame, halves away from the anchor.
    const int64_t product = span * int64_t{rate_};
    const int64_t frames = (product + (product < 0 ? -NsPerSecond / 2 : NsPerSecond / 2)) / NsPerSecond;
    uint32_t frame = anchorFrame_ + static_cast<uint32_t>(frames);
    const auto offset = static_cast<int32_t>(estimate - frame);
    if (offset > static_cast<int32_t>(rate_ / 10) || offset < -static_cast<int32_t>(rate_ / 10))
        return Anchor(dueNs, estimate);
    if (span > LongestSpanNs || span < -LongestSpanNs) {
        const int64_t drift = drift_;
        Anchor(dueNs, frame);
        drift_ = drift;
    }
    // One estimate far off (the thread that read it was held up) moves the average only a little.
    const int64_t sample = std::clamp<int64_t>(int64_t{offset} * DriftScale, -2 * Slack(), 2 * Slack());
    drift_ += (sample - drift_) / DriftSmoothing;
    const int64_t excess = drift_ > Slack() ? drift_ - Slack() : drift_ < -Slack() ? drift_ + Slack() : 0;
    if (excess != 0) {
        // By whole frames, never faster than a clock off by MaxFollowPpm would need.
        const int64_t sinceLast = dueNs > lastNs_ ? dueNs - lastNs_ : 0;
        const int64_t most =
            std::max<int64_t>(1, sinceLast / 1000 * rate_ / 1000 * MaxFollowPpm / 1000000000);
        const int64_t step = std::clamp<int64_t>(
            (excess + (excess > 0 ? DriftScale - 1 : 1 - DriftScale)) / DriftScale, -most, most);
        anchorFrame_ += static_cast<uint32_t>(step);
        frame += static_cast<uint32_t>(step);
        drift_ -= step * DriftScale;
    }
    lastNs_ = dueNs;
    lastFrame_ = frame;
    return frame;
}

} // namespace platform
