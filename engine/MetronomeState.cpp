#include "MetronomeState.h"

namespace engine {

void ResetMetronomeState() {
    Set(MetronomeRunning, false);
    Set(BPM, 30);
    Set(BeatsPerBar, 3);
    Set(CurrentBeat, 1);
    Set(ClickDevice, cdAudio);
    Set(MidiNoteHigh, 76);
    Set(MidiNoteLow, 77);
    Set(MidiVelocityHigh, 127);
    Set(MidiVelocityLow, 90);
}

void PostBeatAndAdvance() {
    const uint8_t beat = Get(CurrentBeat);
    platform::PostMessage(BeatWindow.load(std::memory_order_acquire), WM_BEAT, beat, 0);
    Set(CurrentBeat, beat >= Get(BeatsPerBar) ? 1 : beat + 1);
}

} // namespace engine
