#pragma once

#include "MIDI.h"
#include "PortSelection.h"

namespace midi {

// Start-up: ticks and opens the output ports the click goes to. A single port is used whatever its
// name; of two or more, the Windows software synthesizers ("Microsoft GS Wavetable Synth",
// "Microsoft GS Wavetable SW Synth") stay unticked and closed, as their timing is not stable. An error
// ends the loop with "Fatal ERROR  while trying to open MIDI Port " and the index in a message box.
// Threads: GUI.
void OpenMidiOutputs(TMidiOutput& output, TPortSelection& ticked);

// Program end: unticks (when a selection is given) and closes every port from 0 up. An error ends the
// loop with "Fatal ERROR  while trying to close MIDI Port " and the index. Threads: GUI.
void CloseMidiPorts(TMidiDevices& devices, TPortSelection* ticked);

} // namespace midi
