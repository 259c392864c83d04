#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "BeatSchedule.h"
#include "ClickPlayer.h"
#include "ClickSounds.h"
#include "CustomPortaudioThread.h"
#include "MetronomeState.h"
#include "StreamTone.h"
#include "engine/rhythm/BeatCursor.h"
#include "engine/rhythm/Sequencer.h"
#include "platform/Beep.h"
#include "platform/RealtimePriority.h"
#include "platform/Sync.h"

namespace engine {

// One MIDI click of the timer path: its voice, and the subdivision's note from the practice settings.
struct TMidiBeatClick {
    rhythm::TVoice Voice = rhythm::TVoice::Normal;
    uint8_t SubNote = 37;
    uint8_t SubVelocity = 70;
    // When the click is due: the MIDI services place it by this time (JACK: at its frame).
    platform::TMonotonicTime Due{};
};

// The PC-speaker tone of a click voice: the accent and the count-in high, a group accent between the
// accent and the normal click, a subdivision lower and shorter than all.
struct TSpeakerTone {
    uint32_t FrequencyHz;
    uint32_t DurationMs;
};
TSpeakerTone SpeakerToneOf(rhythm::TVoice voice);

// What the timer path does on a click for the MIDI and PC-speaker outputs.
class TTimerClickSink {
public:
    virtual ~TTimerClickSink() = default;
    // Threads: metronome.
    virtual void MidiClick(const TMidiBeatClick& click) = 0;
    // Sounds the tone of the beat due at `due` and returns when it has ended. Threads: metronome.
    virtual void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due) = 0;
};

// The MIDI click of a beat, installed by the program once its MIDI layer exists; none sends nothing.
using TMidiClickFunction = void (*)(const TMidiBeatClick& click);
extern std::atomic<TMidiClickFunction> MidiClickFunction;

// The metronome: plays the clicks into the stream (audio output) and times the beats of the MIDI and
// PC-speaker outputs on its own loop. The loop sleeps until the next due beat of the timer path, or
// until it is woken by a posted command, a change of the running state, tempo or output kind
// (MetronomeState.h), or a suspension; while stopped, and while the click runs on the audio path, it
// does not wake at all.
class TTaktolinoPortaudioThread : public TCustomPortAudioThread, private platform::TToneSink {
public:
    // Threads: GUI. Loads the click sounds; raises platform::Exception when one is missing.
    TTaktolinoPortaudioThread(TNewThreadManager& manager, PaStreamCallback* streamCallback,
                              bool createSuspended);
    // Threads: GUI. Ends the loop, then stops and closes the stream before anything is freed.
    ~TTaktolinoPortaudioThread() override;

    // Fills one output buffer of 512 stereo frames. Threads: audio. Real-time safe.
    virtual void ProcessBuffer(const void* input, void* output);
    // The same with the time of the call given: the stream callback passes the clock's, tests their
    // own. Threads: audio. Real-time safe.
    void ProcessBufferAt(void* output, platform::TMonotonicTime now);
    // Fills `frames` stereo frames, whatever the host's callback size: the metronome works in buffers
    // of 512 frames, and a part of one left over from the previous call comes first. `now` is when the
    // first of these frames is made. Threads: audio. Real-time safe.
    void ProcessFramesAt(int16_t* output, unsigned long frames, platform::TMonotonicTime now);

    // One pass of the timer path at `now`: fires the MIDI or speaker beat when it is due, and the
    // beat's further clicks (subdivisions) at their places in it. Returns when the path next needs to
    // run; TMonotonicTime::max() while it has nothing to do (stopped, the click on the audio path, or
    // the trainer's session ended). Threads: metronome (tests call it on a thread never resumed).
    platform::TMonotonicTime RunTimerPath(platform::TMonotonicTime now);

    // Replaces the MIDI and speaker actions of the timer path (tests). Threads: GUI, before Resume.
    void SetTimerClickSink(TTimerClickSink* sink) { clickSink_ = sink ? sink : &defaultSink_; }

    // Frames from a click's first frame to its beat message. Threads: any.
    uint32_t BeatMessageDelay() const;

    const TClickSound& ClickHighSound() const { return clickHigh_; }
    const TClickSound& ClickLowSound() const { return clickLow_; }

    // The loop asks for real-time scheduling (SCHED_FIFO at RealtimePriority) when it starts: directly,
    // else through RealtimeKit, else it runs on as it is and says so once on stderr. On by default;
    // the timer bench turns it off to compare. Threads: GUI, before Resume.
    bool RequestRealtime = true;
    // Below JACK's and PipeWire's audio threads (10 and more), which must preempt a beat being sent.
    static constexpr int RealtimePriority = 5;
    // What the loop got. Threads: any.
    platform::TRealtimeGrant RealtimeGrant() const { return realtimeGrant_.load(std::memory_order_acquire); }

    // Speaker tones in the stream that could not start on their frame. Threads: any.
    uint32_t LateTones() const { return tone_.LatePlacements(); }
    // How often the stream's clock for those tones moved (bench). Threads: any, once the stream stopped.
    uint32_t ToneClockMoves() const { return tone_.ClockMoves(); }

    // Millisecond tick at which the timer path last fired a beat; 0 before the first.
    uint64_t LastBeatTick() const { return lastBeatTick_.load(std::memory_order_relaxed); }

protected:
    void Execute() override;

private:
    class TDefaultClickSink : public TTimerClickSink {
    public:
        void MidiClick(const TMidiBeatClick& click) override;
        void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due) override;
    };

    void StartTone(uint32_t frequencyHz, uint32_t durationMs, platform::TMonotonicTime due) override;
    void FireTimerBeat(uint8_t device, platform::TMonotonicTime due);
    void FireDueClicks(uint8_t device, int64_t nowNs);
    // The length of the timer path's beat under way, or of a plain beat before the first.
    std::chrono::nanoseconds TimerBeatLength() const;
    void TakeRealtimePriority();

    TClickSound clickHigh_;
    TClickSound clickLow_;
    TClickPlayer player_; // audio thread only

    TDefaultClickSink defaultSink_;
    TTimerClickSink* clickSink_ = &defaultSink_;
    TBeatSchedule schedule_;
    rhythm::TRhythmSequencer timerSequencer_; // metronome thread only
    rhythm::TBeatCursor timerCursor_;
    bool timerEnded_ = false;   // the trainer ended the session: nothing more until the next start
    uint8_t timerSubNote_ = 37; // the MIDI subdivision note of the beat under way
    uint8_t timerSubVelocity_ = 70;
    std::atomic<uint64_t> lastBeatTick_{0};

    std::atomic<platform::TRealtimeGrant> realtimeGrant_{platform::TRealtimeGrant::rtNotAsked};
    // The rest of a buffer of 512 frames that the previous callback did not take. Audio thread only.
    std::array<int16_t, 2 * EngineFramesPerBuffer> block_{};
    uint32_t blockTaken_ = EngineFramesPerBuffer;
    TStreamTone tone_; // the speaker tone in the stream, from the beeping thread to the audio thread
};

// The one metronome thread, read afresh by the stream callback for every buffer; absent outside its
// lifetime and from the moment its destruction begins.
extern std::atomic<TTaktolinoPortaudioThread*> PortAudioThread;

// PortAudio's stream callback: the metronome fills the buffer (silence when there is none), then the
// frame count moves on while running and is held at 0 while stopped. Threads: audio.
int AudioStreamCallback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                        void* userData);

// The stream callback's work with the time of the call given (tests). Threads: audio.
void StreamBufferAt(void* output, unsigned long frameCount, platform::TMonotonicTime now);

} // namespace engine
