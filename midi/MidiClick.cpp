/*
 * Turns each click into note messages on channel 10 and sends them through TMidiOutput to the
 * ticked ports. SendMidiVoiceClick picks notes and velocity for a voice and hands all but
 * subdivisions to SendMidiClick; both pass on the caller's due time, while stopping, silencing and
 * forwarding send at once. Nothing is stored here: ports, ticks and notes come from the caller.
 */
#include "MidiClick.h"

#include <algorithm>

namespace midi {

namespace {

constexpr uint8_t NoteOn10 = 0x99;
constexpr uint8_t NoteOff10 = 0x89;
constexpr uint8_t Channel10 = 9;
constexpr uint8_t ActiveSensing = 0xFE;
constexpr uint8_t PlainReleaseVelocity = 64;

int SelectablePorts(const TMidiOutput& output, const TPortSelection& ticked) {
    return std::min(output.Devices.Count(), ticked.Count());
}

} // namespace

void SendMidiClick(TMidiOutput& output, const TPortSelection& ticked, bool accent, const TClickNotes& notes,
                   platform::TMonotonicTime due) {
    const int count = SelectablePorts(output, ticked);
    for (int i = 0; i < count; ++i) {
        if (!ticked.Ticked(i))
            continue;
        // With the default notes an accent strikes 76 and releases 77, a normal beat the reverse,
        // so a note left sounding by the other kind of click ends here.
        if (accent) {
            output.SendAt(i, NoteOn10, notes.NoteHigh, notes.VelocityHigh, due);
            output.SendAt(i, NoteOff10, notes.NoteLow, notes.VelocityLow, due);
        } else {
            output.SendAt(i, NoteOn10, notes.NoteLow, notes.VelocityLow, due);
            output.SendAt(i, NoteOff10, notes.NoteHigh, PlainReleaseVelocity, due);
        }
    }
}

uint8_t GroupVelocity(uint8_t velocityHigh) {
    // Rounded to the nearest and never 0, because a note on with velocity 0 counts as a note off:
    // 127 gives 383 / 4 = 95, and 0 gives 1.
    return static_cast<uint8_t>(std::max(1, (velocityHigh * 3 + 2) / 4));
}

void SendMidiVoiceClick(TMidiOutput& output, const TPortSelection& ticked, TClickVoice voice,
                        const TClickNotes& notes, platform::TMonotonicTime due) {
    switch (voice) {
    case TClickVoice::Accent:
    case TClickVoice::Normal:
        SendMidiClick(output, ticked, voice == TClickVoice::Accent, notes, due);
        return;
    case TClickVoice::Group: {
        TClickNotes softer = notes;
        softer.VelocityHigh = GroupVelocity(notes.VelocityHigh);
        SendMidiClick(output, ticked, true, softer, due);
        return;
    }
    case TClickVoice::Subdivision:
        break;
    }
    // A subdivision sends no release, so an accent or beat note still sounding is left alone.
    const int count = SelectablePorts(output, ticked);
    for (int i = 0; i < count; ++i)
        if (ticked.Ticked(i))
            output.SendAt(i, NoteOn10, notes.NoteSub, notes.VelocitySub, due);
}

void SilenceMidiOutputs(TMidiOutput& output, const TPortSelection& ticked) {
    for (int i = SelectablePorts(output, ticked) - 1; i >= 0; --i)
        if (ticked.Ticked(i))
            output.SendAllSoundOff(i, Channel10);
}

void StopMidiClick(TMidiOutput& output, const TPortSelection& ticked, bool midiOutput, uint8_t noteHigh,
                   uint8_t noteLow) {
    if (midiOutput)
        SilenceMidiOutputs(output, ticked);
    // Send raises EListError for port 0 of an empty list.
    if (output.Devices.Count() > 0) {
        output.Send(0, NoteOn10, noteHigh, 0);
        output.Send(0, NoteOn10, noteLow, 0);
    }
}

void ForwardMidiInput(TMidiOutput& output, const TPortSelection& ticked, int, uint8_t status, uint8_t data1,
                      uint8_t data2) {
    if (status == ActiveSensing)
        return;
    for (int i = SelectablePorts(output, ticked) - 1; i >= 0; --i)
        if (ticked.Ticked(i))
            output.Send(i, status, data1, data2);
}

} // namespace midi
