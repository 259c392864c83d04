/*
 * Gives the program its one access point to MIDI, and turns result codes into text. MidiSystem
 * returns the system set through SetMidiSystem, or else a built-in RtMidi one.
 */
#include "MidiSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "RtMidiSystem.h"

namespace platform {

const char* MidiResultText(TMidiResult code) {
    switch (code) {
    case MidiNoError:
        return "The operation completed successfully.";
    case MidiErrFailed:
        return "The MIDI operation failed.";
    case MidiErrBadDeviceId:
        return "The MIDI port number is out of range.";
    case MidiErrAllocated:
        return "The MIDI port is already in use.";
    case MidiErrInvalidHandle:
        return "The MIDI port handle is invalid.";
    case MidiErrNoDriver:
        return "No MIDI driver is installed.";
    case MidiErrNoMemory:
        return "Not enough memory for the MIDI operation.";
    case MidiErrInvalidParam:
        return "An invalid parameter was passed to a MIDI function.";
    case MidiErrUnprepared:
        return "The MIDI buffer has not been prepared.";
    case MidiErrStillPlaying:
        return "The MIDI port still holds buffers.";
    case MidiErrNotReady:
        return "The MIDI port is busy.";
    default:
        return "";
    }
}

TMidiResult TMidiSystem::InGetErrorText(TMidiResult code, char* text, std::size_t size) {
    const char* known = MidiResultText(code);
    if (!*known || !text || size == 0)
        return MidiErrInvalidParam;
    // Leaves room for the terminator, which memcpy does not add here: a size of 5 turns "No MIDI
    // driver is installed." into "No M". A size of zero was refused above, as size - 1 would wrap.
    const std::size_t length = std::min(std::strlen(known), size - 1);
    std::memcpy(text, known, length);
    text[length] = '\0';
    return MidiNoError;
}

namespace {
// Not owned: whoever installs a system keeps it alive while callers may still use it. Null selects
// the built-in one.
std::atomic<TMidiSystem*> installed{nullptr};
} // namespace

TMidiSystem& MidiSystem() {
    if (TMidiSystem* system = installed.load(std::memory_order_acquire))
        return *system;
    // Built on the first call that finds nothing installed, so installing a system before then
    // avoids creating this one.
    static TRtMidiSystem rtMidi;
    return rtMidi;
}

void SetMidiSystem(TMidiSystem* system) {
    installed.store(system, std::memory_order_release);
}

} // namespace platform
