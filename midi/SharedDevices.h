#pragma once

#include "MIDI.h"
#include "PortSelection.h"

namespace midi {

// The program's one input and one output object over platform::MidiSystem(), built on first use.
// Threads: GUI (built there before any other thread uses them).
TMidiInput& MidiInput();
TMidiOutput& MidiOutput();
// The ticks of the output ports, one entry per port of MidiOutput(). Threads: GUI builds it.
TPortSelection& MidiOutputSelection();

// The shared input object if it has been built, else none; never builds it. Threads: any.
TMidiInput* CurrentMidiInput();

// Frees the shared objects at program end, after every port has been closed. Threads: GUI.
void FreeMidiDevices();

} // namespace midi
