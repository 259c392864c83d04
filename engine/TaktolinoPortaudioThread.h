#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "BeatSchedule.h"
#include "ClickSounds.h"
#include "CustomPortaudioThread.h"
#include "platform/Beep.h"

namespace engine {

constexpr uint32_t EngineSampleRate = 44100;
constexpr uint32_t EngineFramesPerBuffer = 512;
// The beat message trails its click by the stream's output latency, at most this many frames
// (19 buffers), so that every message still comes before the next click up to 250 BPM.
constexpr uint32_t MaxBeatMessageDelay = 19 * EngineFramesPerBuffer; // 9728

// Frames in one beat: sampleRate × 60 / tempo, rounded half to even. Raises std::range_error when the
// result does not fit 32 bits (a tempo of 0). Threads: any.
uint32_t FramesPerBeat(uint32_t tempo, uint16_t sampleRate);

// Frames played since the metronome was started; held at 0 while it is stopped.
// Threads: the stream callback only (others read it after the stream has stopped).
extern std::atomic<uint64_t> FrameCounter;

// What the timer path does on a beat for the MIDI and PC-speaker outputs.
class TTimerClickSink {
public:
    virtual ~TTimerClickSink() = default;
    // Threads: metronome.
    virtual void MidiClick(bool accent) = 0;
    // Sounds the tone and returns when it has ended. Threads: metronome.
    virtual void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs) = 0;
};

// The MIDI click of a beat, installed by the program once its MIDI layer exists; none sends nothing.
using TMidiClickFunction = void (*)(bool accent);
extern std::atomic<TMidiClickFunction> MidiClickFunction;

// The metronome: plays the clicks into the stream (audio output) and times the beats of the MIDI and
// PC-speaker outputs on its own loop.
class TTaktolinoPortaudioThread : public TCustomPortAudioThread, private platform::TToneSink {
public:
    // Threads: GUI. Loads the click sounds; raises platform::Exception when one is missing.
    TTaktolinoPortaudioThread(TNewThreadManager& manager, PaStreamCallback* streamCallback,
                              bool createSuspended);
    // Threads: GUI. Ends the loop, then stops and closes the stream before anything is freed.
    ~TTaktolinoPortaudioThread() override;

    // Fills one output buffer of 512 stereo frames. Threads: audio. Real-time safe.
    virtual void ProcessBuffer(const void* input, void* output);

    // Replaces the MIDI and speaker actions of the timer path (tests). Threads: GUI, before Resume.
    void SetTimerClickSink(TTimerClickSink* sink) { clickSink_ = sink ? sink : &defaultSink_; }

    // Frames from a click's first frame to its beat message. Threads: any.
    uint32_t BeatMessageDelay() const;

    const TClickSound& ClickHighSound() const { return clickHigh_; }
    const TClickSound& ClickLowSound() const { return clickLow_; }

    // Millisecond tick at which the timer path last fired a beat; 0 before the first.
    uint64_t LastBeatTick() const { return lastBeatTick_.load(std::memory_order_relaxed); }

protected:
    void Execute() override;

private:
    class TDefaultClickSink : public TTimerClickSink {
    public:
        void MidiClick(bool accent) override;
        void SpeakerTone(uint32_t frequencyHz, uint32_t durationMs) override;
    };

    void StartTone(uint32_t frequencyHz, uint32_t durationMs) override;
    void FireTimerBeat();
    void CopyClick(int16_t* output, uint32_t outputFrame, const int16_t* sound, uint32_t soundFrame,
                   uint32_t frames) const;
    void MixTone(int16_t* output);

    TClickSound clickHigh_;
    TClickSound clickLow_;
    std::array<int16_t, EngineFramesPerBuffer * 2> silenceBuffer_{};

    TDefaultClickSink defaultSink_;
    TTimerClickSink* clickSink_ = &defaultSink_;
    TBeatSchedule schedule_;
    std::atomic<uint64_t> lastBeatTick_{0};

    // Audio thread only: the part of a click that did not fit into the previous buffer.
    const int16_t* clickTail_ = nullptr;
    uint32_t clickTailFrom_ = 0;

    // A speaker tone handed from the beeping thread to the audio thread.
    std::atomic<uint32_t> toneFrequency_{0};
    std::atomic<uint32_t> toneFrames_{0};
    std::atomic<uint32_t> toneRequest_{0};
    uint32_t toneSeen_ = 0;      // audio thread only
    uint32_t toneRemaining_ = 0; // audio thread only
    double tonePhase_ = 0.0;     // audio thread only
    double toneStep_ = 0.0;      // audio thread only
};

// The one metronome thread, read afresh by the stream callback for every buffer; absent outside its
// lifetime and from the moment its destruction begins.
extern std::atomic<TTaktolinoPortaudioThread*> PortAudioThread;

// PortAudio's stream callback: the metronome fills the buffer (silence when there is none), then the
// frame count moves on while running and is held at 0 while stopped. Threads: audio.
int AudioStreamCallback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                        void* userData);

} // namespace engine
