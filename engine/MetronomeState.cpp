/*
 * Resets the metronome's shared state, moves its beat on and wakes the metronome thread when a
 * setting it sleeps on changes.
 */
#include "MetronomeState.h"

namespace engine {

void TMetronomeState::Reset() {
    MetronomeRunning.store(false, std::memory_order_relaxed);
    BPM.store(30, std::memory_order_relaxed);
    BeatsPerBar.store(3, std::memory_order_relaxed);
    CurrentBeat.store(1, std::memory_order_relaxed);
    ClickDevice.store(cdAudio, std::memory_order_relaxed);
    MidiNoteHigh.store(76, std::memory_order_relaxed);
    MidiNoteLow.store(77, std::memory_order_relaxed);
    MidiVelocityHigh.store(127, std::memory_order_relaxed);
    MidiVelocityLow.store(90, std::memory_order_relaxed);
    FrameCounter.store(0, std::memory_order_relaxed);
    LastAudioBeatNs.store(0, std::memory_order_relaxed);
    LastTimerBeatNs.store(0, std::memory_order_relaxed);
}

void TMetronomeState::PostBeatAndAdvance(uint8_t beat) {
    if (platform::TMessageTarget* window = BeatWindow.load(std::memory_order_acquire))
        platform::PostMessage(window, WM_BEAT, beat, 0);
    uint8_t expected = beat;
    // In a bar of 3, beat 3 is exchanged for 1; if CurrentBeat no longer holds 3, the exchange
    // fails and nothing is stored.
    CurrentBeat.compare_exchange_strong(expected, NextBeat(beat), std::memory_order_relaxed);
}

void WakeMetronomeThread() {
    if (platform::TThread* thread = MetronomeThread.load(std::memory_order_acquire))
        thread->WakeUp();
}

void MetronomeVariableChanged(const void* variable) {
    // The comparison is by address, so the variables of another TMetronomeState match nothing
    // here. A changed BeatsPerBar needs no wake-up: it is read when the next beat is made.
    if (variable == &Metronome.MetronomeRunning || variable == &Metronome.BPM ||
        variable == &Metronome.ClickDevice)
        WakeMetronomeThread();
}

} // namespace engine
