#pragma once

#include <array>
#include <cstdint>

#include "ClickSounds.h"
#include "MetronomeState.h"
#include "platform/Sync.h"

namespace engine {

constexpr uint32_t EngineSampleRate = 44100;
constexpr uint32_t EngineFramesPerBuffer = 512;
// The beat message trails its click by the stream's output latency, at most this many frames
// (19 buffers), so that every message still comes before the next click up to 250 BPM.
constexpr uint32_t MaxBeatMessageDelay = 19 * EngineFramesPerBuffer; // 9728

// Frames in one beat: sampleRate × 60 / tempo, rounded half to even. Raises std::range_error when the
// result does not fit 32 bits (a tempo of 0). Threads: any.
uint32_t FramesPerBeat(uint32_t tempo, uint16_t sampleRate);

// The audio path: places the clicks into stream buffers on a grid of frames and posts each beat's
// message a fixed delay after its click.
//
// Each click comes one beat length after the previous click's first frame, the length of the tempo
// in force when the buffer is made; when a faster tempo puts that frame in a buffer already played,
// the click starts with the first frame of this buffer and the grid goes on from there. The number
// and sound of a beat are fixed at its click; its message carries that number, from a small ring of
// pending messages, so no message is skipped or doubled. A pending message goes out at its frame
// even when the output kind changed meanwhile: the beat has sounded.
//
// A stop is seen at the first buffer made after it: a message whose frame lies in that buffer still
// goes out, a later one is dropped, and the beat is not counted. The next start then sounds that
// beat again, accented only when it is beat 1.
//
// A start clicks at the first frame of the first buffer. When the audio path takes the beat over
// from the timer path less than one beat after the timer's last beat, the click comes one beat
// after that beat was heard.
class TClickPlayer {
public:
    TClickPlayer(TMetronomeState& state, const TClickSound& high, const TClickSound& low);

    // Fills one buffer of EngineFramesPerBuffer stereo frames. `messageDelay` is the frames from a
    // click to its beat message (the stream's output latency); `now` is when the call runs.
    // Threads: audio (or the export's thread). Real-time safe.
    void Process(int16_t* output, uint32_t messageDelay, platform::TMonotonicTime now);

private:
    struct TPendingBeat {
        int64_t frame; // when the message goes out
        uint8_t beat;
    };
    static constexpr uint32_t RingSize = 4; // a beat is longer than the delay: one is pending at most

    int64_t NextClick(uint32_t framesPerBeat, uint32_t messageDelay, platform::TMonotonicTime now) const;
    void Place(int16_t* output, uint32_t onset, const int16_t* sound);
    void Push(TPendingBeat pending);
    void PostDueMessages(int64_t bufferEnd);

    TMetronomeState& state_;
    const int16_t* high_;
    const int16_t* low_;

    int64_t bufferStart_ = 0; // the first frame of the next buffer, counted since construction
    bool clicking_ = false;   // the audio path had the beat in the previous buffer
    int64_t lastClick_ = 0;

    // The part of a click that did not fit into the previous buffer.
    const int16_t* tail_ = nullptr;
    uint32_t tailFrom_ = 0;

    std::array<TPendingBeat, RingSize> pending_{};
    uint32_t pendingFirst_ = 0;
    uint32_t pendingCount_ = 0;
};

} // namespace engine
