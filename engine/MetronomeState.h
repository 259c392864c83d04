#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/Messages.h"

// The shared metronome state. The GUI thread writes the settings, the stream callback and the
// metronome thread read them; CurrentBeat belongs to the engine path of the selected output. Every
// variable is read and written whole with relaxed order: no lock, no data race.
namespace engine {

enum : uint8_t { cdAudio = 0, cdMidi = 1, cdPcSpeaker = 2 };

constexpr uint32_t WM_BEAT = platform::WM_USER; // 1024: WParam = the beat that has just sounded

inline std::atomic<bool> MetronomeRunning{false};
inline std::atomic<uint16_t> BPM{30};
inline std::atomic<uint8_t> BeatsPerBar{3};
inline std::atomic<uint8_t> CurrentBeat{1};
inline std::atomic<uint8_t> ClickDevice{cdAudio};
inline std::atomic<uint8_t> MidiNoteHigh{76};
inline std::atomic<uint8_t> MidiNoteLow{77};
inline std::atomic<uint8_t> MidiVelocityHigh{127};
inline std::atomic<uint8_t> MidiVelocityLow{90};

// The window that receives the beat messages (the main window); none until it exists.
inline std::atomic<platform::TMessageTarget*> BeatWindow{nullptr};

template <typename T> T Get(const std::atomic<T>& v) {
    return v.load(std::memory_order_relaxed);
}
template <typename T, typename U> void Set(std::atomic<T>& v, U value) {
    v.store(static_cast<T>(value), std::memory_order_relaxed);
}

// BPM within the tempo control's range: a stray value must not divide by zero or overflow on the
// audio or metronome thread. Threads: any.
inline uint16_t PlayableBpm() {
    return std::clamp<uint16_t>(Get(BPM), 25, 250);
}

// Every variable back to its start value. Threads: GUI, while no engine path runs.
void ResetMetronomeState();

// Posts the beat message for CurrentBeat, then moves CurrentBeat on: past BeatsPerBar it restarts at 1.
// Threads: the engine path of the selected output (audio or metronome thread). Real-time safe.
void PostBeatAndAdvance();

} // namespace engine
