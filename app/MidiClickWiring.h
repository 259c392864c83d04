#pragma once

namespace app {

// Lets the metronome thread's MIDI beats reach the ticked output ports: builds the shared output
// object and its selection here, on the GUI thread, then stores the click into the engine. Threads:
// GUI, before the metronome thread is resumed.
void InstallMidiClick();
// The engine sends no MIDI click any more. Threads: GUI, while the metronome thread is suspended.
void UninstallMidiClick();

// The MIDI part of stopping the click, with the notes and output kind in force. Threads: GUI.
void StopMidiClick();

// What arrives at an input port is forwarded to the ticked output ports; system-exclusive data is
// received and dropped. Threads: GUI, before an input port is opened.
void WireMidiInput();

} // namespace app
