/*
 * Places short sine tones in a stereo stream by the monotonic time at which they are due. The
 * beeping thread leaves requests in a small ring. On the audio thread, Mix first lets the clock
 * observe the buffer, then turns each request's due time into a start frame and adds the samples
 * that fall into this buffer. Phase and remaining length are kept, so a tone can run on into the
 * next buffer; a newer request replaces the tone before it.
 */
#include "StreamTone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "ClickPlayer.h"

namespace engine {

namespace {

constexpr double ToneAmplitude = 0.5 * 32767.0;

int64_t Nanoseconds(platform::TMonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Whole seconds and the rest apart, so that a stream of days does not overflow.
int64_t FramesToNanoseconds(int64_t frames) {
    return frames / EngineSampleRate * 1000000000 + frames % EngineSampleRate * 1000000000 / EngineSampleRate;
}

// Rounded to the nearest frame.
int64_t NanosecondsToFrames(int64_t ns) {
    const int64_t seconds = ns / 1000000000, rest = ns % 1000000000;
    const int64_t scaled = rest * EngineSampleRate;
    // Division truncates towards zero, so half a divisor is added with the remainder's own sign to
    // round both ways alike.
    return seconds * EngineSampleRate + (scaled + (scaled >= 0 ? 500000000 : -500000000)) / 1000000000;
}

} // namespace

void TStreamClock::Observe(int64_t frame, platform::TMonotonicTime now) {
    // This estimates when frame 0 was made: frame 44100 at 5.0003 s gives 4.0003 s at 44.1 kHz. A
    // later buffer that is less delayed gives a smaller value, which the minimum keeps.
    const int64_t originNs = Nanoseconds(now) - FramesToNanoseconds(frame);
    if (!known_) {
        originNs_ = placingOriginNs_ = originNs;
        known_ = true;
    }
    originNs_ = std::min(originNs_, originNs);
    windowMinNs_ = std::min(windowMinNs_, originNs);
    if (++windowCount_ == WindowBuffers) {
        // If even the earliest of eight buffers is over 1 ms late, the delay is lasting, and the
        // origin may move later.
        if (windowMinNs_ - originNs_ > MaxLagNs)
            originNs_ = windowMinNs_;
        windowMinNs_ = INT64_MAX;
        windowCount_ = 0;
    }
    if (std::abs(originNs_ - placingOriginNs_) > MaxLagNs) {
        placingOriginNs_ = originNs_;
        ++moves_;
    }
}

int64_t TStreamClock::FrameAt(platform::TMonotonicTime t) const {
    return NanosecondsToFrames(Nanoseconds(t) - placingOriginNs_);
}

void TStreamTone::Request(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due) {
    const uint32_t written = written_.load(std::memory_order_relaxed);
    // The counters run on and may wrap: their unsigned difference stays right, and a ring of 4
    // divides the counter's range evenly. With four requests unread, the new one is dropped and
    // counted as late.
    if (written - read_.load(std::memory_order_acquire) == RingSize) {
        late_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring_[written % RingSize] = {frequencyHz, durationMs * EngineSampleRate / 1000, Nanoseconds(due)};
    // The release store publishes the entry written above to Mix, which loads the counter with
    // acquire.
    written_.store(written + 1, std::memory_order_release);
}

void TStreamTone::Mix(int16_t* output, uint32_t frames, platform::TMonotonicTime now) {
    clock_.Observe(frame_, now);
    const uint32_t written = written_.load(std::memory_order_acquire);
    for (uint32_t read = read_.load(std::memory_order_relaxed); read != written; ++read) {
        const TRequest& request = ring_[read % RingSize];
        const int64_t at = clock_.FrameAt(platform::TMonotonicTime(std::chrono::nanoseconds(request.dueNs))) +
                           ToneLatencyFrames;
        toneStart_ = std::max(at, frame_);
        if (at < frame_)
            late_.fetch_add(1, std::memory_order_relaxed);
        toneRemaining_ = request.frames;
        toneStep_ = 2.0 * std::numbers::pi * request.frequencyHz / EngineSampleRate;
        tonePhase_ = 0.0;
        // The slot is given back only now, after its last use, since Request may overwrite it at
        // once.
        read_.store(read + 1, std::memory_order_release);
    }
    const int64_t end = frame_ + frames;
    if (toneRemaining_ > 0 && toneStart_ < end) {
        // A tone starting at frame 11024 begins at offset 272 of the buffer that starts at 10752;
        // one begun in an earlier buffer continues at offset 0.
        const uint32_t from = static_cast<uint32_t>(std::max<int64_t>(toneStart_ - frame_, 0));
        const uint32_t count = std::min<uint32_t>(toneRemaining_, frames - from);
        for (uint32_t i = from; i < from + count; ++i) {
            const long sample = std::lround(ToneAmplitude * std::sin(tonePhase_));
            tonePhase_ += toneStep_;
            for (int channel = 0; channel < 2; ++channel) {
                int16_t& s = output[2 * i + channel];
                s = static_cast<int16_t>(std::clamp(s + sample, -32768l, 32767l));
            }
        }
        toneRemaining_ -= count;
    }
    frame_ = end;
}

} // namespace engine
