#pragma once

#include <array>
#include <cstdint>

#include "ClickSounds.h"
#include "MetronomeState.h"
#include "engine/rhythm/ClickTrack.h"
#include "engine/rhythm/PracticeExchange.h"
#include "engine/rhythm/Sequencer.h"
#include "engine/rhythm/SoundSets.h"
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
// Each beat starts one beat length after the previous beat's first frame, the length of the tempo
// in force when the buffer is made; when a faster tempo puts that frame in a buffer already played,
// the beat starts with the first frame of this buffer and the grid goes on from there. What a beat
// plays (its clicks, their voices and levels, its number) is fixed when it starts, from the practice
// configuration taken then; a new bar's first beat comes one length of the new bar's tempo after the
// old bar's last beat. Its message carries that number, from a small ring of pending messages, so no
// message is skipped or doubled; a beat that sounds nothing posts its message all the same. A pending
// message goes out at its frame even when the output kind changed meanwhile: the beat has sounded.
//
// A stop is seen at the first buffer made after it: a message whose frame lies in that buffer still
// goes out, a later one is dropped, and the beat is not counted. The next start then sounds that
// beat again, accented only when it is beat 1 (with a practice routine on, a start begins at beat 1).
//
// A start clicks at the first frame of the first buffer. When the audio path takes the beat over
// from the timer path less than one beat after the timer's last beat, the click comes one beat
// after that beat was heard.
class TClickPlayer {
public:
    // The practice configuration comes from `practice` (its audio side); `high` and `low` are the
    // classic accent and normal clicks and must outlive the player. Threads: GUI or worker (loads the
    // sound sets; raises platform::Exception when one is missing).
    TClickPlayer(TMetronomeState& state, const TClickSound& high, const TClickSound& low,
                 rhythm::TPracticeExchange& practice);

    // Fills one buffer of EngineFramesPerBuffer stereo frames. `messageDelay` is the frames from a
    // click to its beat message (the stream's output latency); `now` is when the call runs.
    // Threads: audio (or the export's thread). Real-time safe.
    void Process(int16_t* output, uint32_t messageDelay, platform::TMonotonicTime now);

private:
    // What goes out to the beat window at a frame: a beat's message, the trainer's new tempo before
    // it, or the end of a trainer session.
    struct TPendingBeat {
        int64_t frame;
        uint8_t beat;
        bool postsBeat;
        bool endsSession;
        uint16_t newTempo; // 0: unchanged
    };
    static constexpr uint32_t RingSize = 4; // a beat is longer than the delay: one is pending at most

    int64_t FirstBeat(uint32_t framesPerBeat, uint32_t messageDelay, platform::TMonotonicTime now) const;
    uint8_t DueBeat() const;
    void BeginBeats(uint16_t bpm, uint32_t messageDelay, platform::TMonotonicTime now);
    void Push(TPendingBeat pending);
    void Post(const TPendingBeat& pending);
    void PostDueMessages(int64_t bufferEnd);

    TMetronomeState& state_;
    rhythm::TPracticeExchange& practice_;
    rhythm::TSoundBank bank_;
    rhythm::TClickTrack track_;
    rhythm::TRhythmSequencer sequencer_;

    bool clicking_ = false;  // the audio path had the beat in the previous buffer
    bool inBeat_ = false;    // a beat of this run has started: the grid goes on from its first frame
    bool ended_ = false;     // the trainer ended the session: nothing more until the next start
    int64_t gridOrigin_ = 0; // before the run's first beat: the frame of the beat before it

    std::array<TPendingBeat, RingSize> pending_{};
    uint32_t pendingFirst_ = 0;
    uint32_t pendingCount_ = 0;
};

} // namespace engine
