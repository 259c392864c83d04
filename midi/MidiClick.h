#pragma once

#include <cstdint>

#include "MIDI.h"
#include "PortSelection.h"

namespace midi {

// The notes and velocities of the MIDI click, read from the shared metronome state by the caller.
struct TClickNotes {
    uint8_t NoteHigh = 76;
    uint8_t NoteLow = 77;
    uint8_t VelocityHigh = 127;
    uint8_t VelocityLow = 90;
    // The practice rhythm's subdivision click: a side stick by default.
    uint8_t NoteSub = 37;
    uint8_t VelocitySub = 70;
};

// The click voices of the practice rhythm on MIDI: the accent and the normal click as SendMidiClick
// sends them, a group accent as the accent at GroupVelocity, a subdivision as its own note alone.
enum class TClickVoice : uint8_t { Accent, Group, Normal, Subdivision };

// Softer than the accent, so that the bar's first beat still stands out: three quarters of it.
uint8_t GroupVelocity(uint8_t velocityHigh);

// The General MIDI percussion messages on channel 10. Each goes only to ports that are ticked (and
// open: Send skips a closed one); loops run over the ports present in both the list and the selection,
// so an empty list sends nothing and no index can fall outside.

// One beat due at `due`: its own note struck, the other click note released. Threads: metronome.
void SendMidiClick(TMidiOutput& output, const TPortSelection& ticked, bool accent, const TClickNotes& notes,
                   platform::TMonotonicTime due);

// One click of the practice rhythm. Threads: metronome.
void SendMidiVoiceClick(TMidiOutput& output, const TPortSelection& ticked, TClickVoice voice,
                        const TClickNotes& notes, platform::TMonotonicTime due);

// All Sound Off on channel 10, highest port first. Threads: GUI.
void SilenceMidiOutputs(TMidiOutput& output, const TPortSelection& ticked);

// The click stopped: silence the ticked ports when the output was MIDI, then end both click notes
// (note on, velocity 0) on port 0, ticked or not, whatever the output. Threads: GUI.
void StopMidiClick(TMidiOutput& output, const TPortSelection& ticked, bool midiOutput, uint8_t noteHigh,
                   uint8_t noteLow);

// What arrives at an input port goes out to every ticked output port, highest first; Active Sensing
// is dropped. Threads: the system's MIDI thread.
void ForwardMidiInput(TMidiOutput& output, const TPortSelection& ticked, int portIndex, uint8_t status,
                      uint8_t data1, uint8_t data2);

} // namespace midi
