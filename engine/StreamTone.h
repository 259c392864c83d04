#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/Sync.h"

namespace engine {

// Where the stream's frames lie on the monotonic clock: frame f is made at about Origin + f / rate.
// Each buffer is made at its ideal time or later (the callback wakes late, never early), so the
// earliest of these estimates is the best one. An estimate that stays later than the origin for a
// while means the stream lost frames or its clock runs slower than ours: the origin moves there.
// FrameAt follows the origin only when it has moved by more than MaxLagNs, so that the refinements
// of the first seconds do not move one tone against the next.
// Threads: audio. Real-time safe.
class TStreamClock {
public:
    // The buffer whose first frame is `frame` is being made at `now`.
    void Observe(int64_t frame, platform::TMonotonicTime now);
    // The frame made at `t` on the ideal schedule; only meaningful once a buffer was observed.
    int64_t FrameAt(platform::TMonotonicTime t) const;
    bool Known() const { return known_; }
    // How often FrameAt's origin moved after the first buffer.
    uint32_t Moves() const { return moves_; }

    // Buffers in one window of the origin's check, 93 ms: a callback held up by the scheduler is
    // followed at once by the next, while frames lost (a JACK xrun) keep every later buffer late, so
    // the origin moves before the next beat's tone.
    static constexpr uint32_t WindowBuffers = 8;
    // How much later than the origin a whole window may run before the origin moves.
    static constexpr int64_t MaxLagNs = 1000000;

private:
    bool known_ = false;
    int64_t originNs_ = 0;
    int64_t placingOriginNs_ = 0; // what FrameAt uses
    int64_t windowMinNs_ = INT64_MAX;
    uint32_t windowCount_ = 0;
    uint32_t moves_ = 0;
};

// The PC-speaker tone mixed into the stream on a machine without a speaker. A tone due at time t
// starts at the frame that the stream makes at t, plus ToneLatencyFrames: late enough that the timer
// path's request reaches the audio thread before that frame's buffer is made, so the tones lie on the
// frames of their due times and keep their gaps to the frame. A request that comes later than that
// starts with the next buffer.
class TStreamTone {
public:
    static constexpr uint32_t ToneLatencyFrames = 1024;

    // Threads: the beeping thread (one at a time). Never blocks, allocates nothing.
    void Request(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due);
    // Mixes the tone into one buffer of `frames` stereo frames made at `now`. Threads: audio.
    // Real-time safe.
    void Mix(int16_t* output, uint32_t frames, platform::TMonotonicTime now);

    // Tones that could not be placed at their frame, because their request came too late (or the ring
    // was full). Threads: any.
    uint32_t LatePlacements() const { return late_.load(std::memory_order_relaxed); }
    // How often the stream's clock moved its origin (TStreamClock::Moves). Threads: audio, or any
    // once the stream has stopped.
    uint32_t ClockMoves() const { return clock_.Moves(); }

private:
    struct TRequest {
        uint32_t frequencyHz;
        uint32_t frames;
        int64_t dueNs;
    };
    static constexpr uint32_t RingSize = 4;

    // Requests from the beeping thread to the audio thread: one writer, one reader.
    std::array<TRequest, RingSize> ring_{};
    std::atomic<uint32_t> written_{0};
    std::atomic<uint32_t> read_{0};
    std::atomic<uint32_t> late_{0};

    // Audio thread only.
    TStreamClock clock_;
    int64_t frame_ = 0; // the first frame of the next buffer
    int64_t toneStart_ = 0;
    uint32_t toneRemaining_ = 0;
    double tonePhase_ = 0.0;
    double toneStep_ = 0.0;
};

} // namespace engine
