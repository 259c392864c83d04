#pragma once

#include <cstdint>

namespace platform {

// Turns due times on the monotonic clock into frames of an audio server's clock. Reading the server's
// estimate for every message would pass its wobble (a few frames, more on a busy machine) into the gaps
// between clicks; instead the first due time anchors a grid at the nominal sample rate, and later due
// times are placed on it, rounded once from the anchor so that no rounding adds up. The grid follows
// the server: while the estimates stay on one side of it by more than 10 ms on average it moves towards
// them by whole frames, no faster than a clock off by 1000 ppm needs, and when an estimate is off by
// more than a tenth of a second (the server restarted, or lost cycles) it anchors afresh there.
// Threads: one at a time (the real-time one).
class TMidiFrameGrid {
public:
    explicit TMidiFrameGrid(uint32_t sampleRate);

    // The grid's frame for `dueNs`, given the server's own estimate of that frame. Frames wrap at 2^32
    // as JACK's do.
    uint32_t FrameOf(int64_t dueNs, uint32_t estimate);
    void SetSampleRate(uint32_t sampleRate);
    // Anchors afresh at the next due time (a new client: the server may have restarted).
    void Reanchor();
    // A message came out `frames` after its frame: the grid lies too early for the server's clock as
    // it is read now (a busy machine's server wakes late and its estimates wobble by milliseconds).
    // It moves later by that and a millisecond more; what follows the drift brings it back once the
    // estimates stay 10 ms early on average.
    void Delay(uint32_t frames);

private:
    uint32_t Anchor(int64_t dueNs, uint32_t frame);
    // How far the estimates may lie on one side on average before the grid moves: 10 ms. JACK's dummy
    // driver on a busy machine runs up to 1000 ppm slow, which takes 10 s to get there.
    int64_t Slack() const;

    uint32_t rate_;
    bool anchored_ = false;
    int64_t anchorNs_ = 0;
    uint32_t anchorFrame_ = 0;
    int64_t drift_ = 0; // the estimates' average offset from the grid, in 1/16 frames
    int64_t lastNs_ = 0;
    uint32_t lastFrame_ = 0;
};

} // namespace platform
