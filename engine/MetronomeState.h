#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/Messages.h"
#include "platform/Thread.h"

// The shared metronome state. The GUI thread writes the settings, the stream callback and the
// metronome thread read them; CurrentBeat belongs to the engine path of the selected output. Every
// variable is read and written whole with relaxed order: no lock, no data race.
namespace engine {

enum : uint8_t { cdAudio = 0, cdMidi = 1, cdPcSpeaker = 2 };

constexpr uint32_t WM_BEAT = platform::WM_USER; // 1024: WParam = the beat that has just sounded

// One metronome's state. The program has one, `Metronome`, whose variables go by their own names
// below; the click-track export makes another, so that it never touches the live one.
struct TMetronomeState {
    std::atomic<bool> MetronomeRunning{false};
    std::atomic<uint16_t> BPM{30};
    std::atomic<uint8_t> BeatsPerBar{3};
    std::atomic<uint8_t> CurrentBeat{1};
    std::atomic<uint8_t> ClickDevice{cdAudio};
    std::atomic<uint8_t> MidiNoteHigh{76};
    std::atomic<uint8_t> MidiNoteLow{77};
    std::atomic<uint8_t> MidiVelocityHigh{127};
    std::atomic<uint8_t> MidiVelocityLow{90};

    // The window that receives the beat messages; none until it exists (and always for an export).
    std::atomic<platform::TMessageTarget*> BeatWindow{nullptr};

    // Frames played since the metronome was started; held at 0 while it is stopped.
    // Written by the stream callback only.
    std::atomic<uint64_t> FrameCounter{0};

    // When each path's last beat was heard, in nanoseconds of the monotonic clock (0: none yet). A
    // switch of the output kind while running lets the other path go on from there.
    std::atomic<int64_t> LastAudioBeatNs{0};
    std::atomic<int64_t> LastTimerBeatNs{0};

    // Every variable back to its start value. Threads: GUI, while no engine path runs.
    void Reset();

    // BPM within the tempo control's range: a stray value must not divide by zero or overflow on the
    // audio or metronome thread. Threads: any.
    uint16_t PlayableBpm() const {
        return std::clamp<uint16_t>(BPM.load(std::memory_order_relaxed), 25, 250);
    }

    // The beat after `beat`: past BeatsPerBar the bar restarts at 1. Threads: any.
    uint8_t NextBeat(uint8_t beat) const {
        return beat >= BeatsPerBar.load(std::memory_order_relaxed) ? 1 : beat + 1;
    }

    // Posts the beat message for `beat` (the beat that has just sounded), then moves CurrentBeat on
    // from it; a path that finds CurrentBeat already moved on by the other path (a switch of the
    // output kind) leaves it, so a beat is never counted twice. Threads: the engine path that sounded
    // the beat (audio or metronome thread). Real-time safe.
    void PostBeatAndAdvance(uint8_t beat);
};

// The program's metronome.
inline TMetronomeState Metronome;

inline std::atomic<bool>& MetronomeRunning = Metronome.MetronomeRunning;
inline std::atomic<uint16_t>& BPM = Metronome.BPM;
inline std::atomic<uint8_t>& BeatsPerBar = Metronome.BeatsPerBar;
inline std::atomic<uint8_t>& CurrentBeat = Metronome.CurrentBeat;
inline std::atomic<uint8_t>& ClickDevice = Metronome.ClickDevice;
inline std::atomic<uint8_t>& MidiNoteHigh = Metronome.MidiNoteHigh;
inline std::atomic<uint8_t>& MidiNoteLow = Metronome.MidiNoteLow;
inline std::atomic<uint8_t>& MidiVelocityHigh = Metronome.MidiVelocityHigh;
inline std::atomic<uint8_t>& MidiVelocityLow = Metronome.MidiVelocityLow;
inline std::atomic<platform::TMessageTarget*>& BeatWindow = Metronome.BeatWindow;
inline std::atomic<uint64_t>& FrameCounter = Metronome.FrameCounter;

// The metronome thread sleeps until its next due beat. It is woken when the program's running state,
// tempo or output kind changes: `Set` does that for MetronomeRunning, BPM and ClickDevice, so the
// window simply sets them (or calls the three named setters below, which say so). The thread
// registers itself here while it exists.
inline std::atomic<platform::TThread*> MetronomeThread{nullptr};

// Wakes the metronome thread, if there is one, to look at the shared state at once.
// Threads: GUI (the thread that creates and frees the engine).
void WakeMetronomeThread();

// Called by Set after each store: wakes the metronome thread when `variable` is one it sleeps on.
void MetronomeVariableChanged(const void* variable);

template <typename T> T Get(const std::atomic<T>& v) {
    return v.load(std::memory_order_relaxed);
}
template <typename T, typename U> void Set(std::atomic<T>& v, U value) {
    v.store(static_cast<T>(value), std::memory_order_relaxed);
    MetronomeVariableChanged(&v);
}

// The window's start/stop, tempo and output controls. Each stores the value and wakes the metronome
// thread, which otherwise would not look before its next due beat. Threads: GUI.
inline void SetMetronomeRunning(bool running) {
    Set(MetronomeRunning, running);
}
inline void SetTempo(uint16_t bpm) {
    Set(BPM, bpm);
}
inline void SetClickDevice(uint8_t device) {
    Set(ClickDevice, device);
}

// BPM of the program's metronome within the tempo control's range. Threads: any.
inline uint16_t PlayableBpm() {
    return Metronome.PlayableBpm();
}

// The program's metronome back to its start values. Threads: GUI, while no engine path runs.
inline void ResetMetronomeState() {
    Metronome.Reset();
}

} // namespace engine
