/*
 * Joins the engine's click to the shared MIDI output, and the MIDI input to that same output. The
 * engine knows only a function pointer; while it is set, a beat arrives in SendBeatClick, which
 * adds the notes and velocities in force and passes the click on with its due time. Input messages
 * take the other way in, through a handler that forwards them to the same selection of ports.
 */
#include "MidiClickWiring.h"

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "midi/MidiClick.h"
#include "midi/SharedDevices.h"

namespace app {

namespace {

// Count-in beats share the accent's voice, as the MIDI side is given no voice of their own.
midi::TClickVoice MidiVoice(rhythm::TVoice voice) {
    switch (voice) {
    case rhythm::TVoice::Accent:
    case rhythm::TVoice::CountIn:
        return midi::TClickVoice::Accent;
    case rhythm::TVoice::Group:
        return midi::TClickVoice::Group;
    case rhythm::TVoice::Subdivision:
        return midi::TClickVoice::Subdivision;
    case rhythm::TVoice::Normal:
        break;
    }
    return midi::TClickVoice::Normal;
}

// Threads: metronome.
void SendBeatClick(const engine::TMidiBeatClick& click) {
    using engine::Get;
    midi::SendMidiVoiceClick(midi::MidiOutput(), midi::MidiOutputSelection(), MidiVoice(click.Voice),
                             {Get(engine::MidiNoteHigh), Get(engine::MidiNoteLow),
                              Get(engine::MidiVelocityHigh), Get(engine::MidiVelocityLow), click.SubNote,
                              click.SubVelocity},
                             click.Due);
}

} // namespace

void InstallMidiClick() {
    // Must come before the store: once the pointer is set, the metronome thread may call
    // SendBeatClick, which uses this selection.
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
