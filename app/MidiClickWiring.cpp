#include "MidiClickWiring.h"

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "midi/MidiClick.h"
#include "midi/SharedDevices.h"

namespace app {

namespace {

// Threads: metronome.
void SendBeatClick(bool accent, platform::TMonotonicTime due) {
    using engine::Get;
    midi::SendMidiClick(midi::MidiOutput(), midi::MidiOutputSelection(), accent,
                        {Get(engine::MidiNoteHigh), Get(engine::MidiNoteLow), Get(engine::MidiVelocityHigh),
                         Get(engine::MidiVelocityLow)},
                        due);
}

} // namespace

void InstallMidiClick() {
    midi::MidiOutputSelection();
    engine::MidiClickFunction.store(&SendBeatClick);
}

void UninstallMidiClick() {
    engine::MidiClickFunction.store(nullptr);
}

void StopMidiClick() {
    using engine::Get;
    midi::StopMidiClick(midi::MidiOutput(), midi::MidiOutputSelection(),
                        Get(engine::ClickDevice) == engine::cdMidi, Get(engine::MidiNoteHigh),
                        Get(engine::MidiNoteLow));
}

void WireMidiInput() {
    midi::MidiOutputSelection(); // built here, not on the MIDI thread at the first message
    midi::TMidiInput& input = midi::MidiInput();
    input.OnMidiData = [](int portIndex, uint8_t status, uint8_t data1, uint8_t data2) {
        midi::ForwardMidiInput(midi::MidiOutput(), midi::MidiOutputSelection(), portIndex, status, data1,
                               data2);
    };
    input.OnSysExData = [](int, const std::vector<uint8_t>&) {};
}

} // namespace app
