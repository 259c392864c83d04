#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Sync.h"

namespace platform {

// The system's MIDI services in the shape the MIDI layer calls them: ports by number, an opaque handle
// per open port, short messages packed into 32 bits (status in the low byte), receive buffers for
// system-exclusive data handed back through the input callback, and a result code for every call.

using TMidiResult = uint32_t;

enum : TMidiResult {
    MidiNoError = 0,
    MidiErrFailed = 1,
    MidiErrBadDeviceId = 2,
    MidiErrAllocated = 4,
    MidiErrInvalidHandle = 5,
    MidiErrNoDriver = 6,
    MidiErrNoMemory = 7,
    MidiErrInvalidParam = 11,
    MidiErrUnprepared = 64,
    MidiErrStillPlaying = 65,
    MidiErrNotReady = 67,
};

// The text the services give for a result code; empty when they have none.
const char* MidiResultText(TMidiResult code);

enum class TMidiHandle : uintptr_t {};
constexpr TMidiHandle NoMidiHandle{};

// The product name field of a port's capability record: at most this many characters, NUL-padded.
constexpr std::size_t MidiProductNameLength = 32;

struct TMidiCaps {
    char ProductName[MidiProductNameLength] = {};
};

// Flags of a receive buffer.
enum : uint32_t { MidiHeaderDone = 1, MidiHeaderPrepared = 2, MidiHeaderInQueue = 4 };

// A receive buffer for system-exclusive bytes. The services fill Data and set BytesRecorded; the last
// chunk of a message comes back with MidiHeaderDone set.
struct TMidiHeader {
    uint8_t* Data = nullptr;
    uint32_t BufferLength = 0;
    uint32_t BytesRecorded = 0;
    uintptr_t User = 0;
    uint32_t Flags = 0;
    TMidiHeader* Next = nullptr;
    uintptr_t Reserved = 0;
    uint32_t Offset = 0;
    uintptr_t ReservedWords[8] = {};
};

// Messages of the input callback.
enum : uint32_t {
    MIM_OPEN = 961,
    MIM_CLOSE = 962,
    MIM_DATA = 963,      // param1 = the short message, param2 = milliseconds since the port started
    MIM_LONGDATA = 964,  // param1 = the TMidiHeader* coming back
    MIM_ERROR = 965,     // param1 = the invalid short message
    MIM_LONGERROR = 966, // param1 = the TMidiHeader* of the invalid system-exclusive message
};

// Called on the services' own thread for what arrives at an open input port: an ordinary thread,
// never a driver's real-time one.
using TMidiInProc = void (*)(TMidiHandle handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                             uintptr_t param2);

class TMidiSystem {
public:
    virtual ~TMidiSystem() = default;

    virtual uint32_t OutGetNumDevs() = 0;
    virtual TMidiResult OutGetDevCaps(uint32_t port, TMidiCaps& caps) = 0;
    virtual TMidiResult OutOpen(TMidiHandle& handle, uint32_t port) = 0;
    // Ends the handle: no other call may be using it, or use it afterwards.
    virtual TMidiResult OutClose(TMidiHandle handle) = 0;
    // Any ordinary thread; calls on the same handle from several threads are serialised by a lock.
    virtual TMidiResult OutShortMsg(TMidiHandle handle, uint32_t message) = 0;
    // The same for a message due at `due` (a beat of the metronome): services that can place it on a
    // clock of their own put it there, a fixed time later; the others send it now.
    virtual TMidiResult OutShortMsgAt(TMidiHandle handle, uint32_t message, TMonotonicTime due) {
        (void)due;
        return OutShortMsg(handle, message);
    }

    virtual uint32_t InGetNumDevs() = 0;
    virtual TMidiResult InGetDevCaps(uint32_t port, TMidiCaps& caps) = 0;
    virtual TMidiResult InOpen(TMidiHandle& handle, uint32_t port, TMidiInProc callback,
                               uintptr_t instance) = 0;
    virtual TMidiResult InPrepareHeader(TMidiHandle handle, TMidiHeader& header) = 0;
    virtual TMidiResult InAddBuffer(TMidiHandle handle, TMidiHeader& header) = 0;
    virtual TMidiResult InUnprepareHeader(TMidiHandle handle, TMidiHeader& header) = 0;
    virtual TMidiResult InStart(TMidiHandle handle) = 0;
    virtual TMidiResult InStop(TMidiHandle handle) = 0;
    // Stops the port and hands every queued buffer back through the callback, marked done.
    virtual TMidiResult InReset(TMidiHandle handle) = 0;
    // Ends the handle once no buffer is queued; no callback runs after it returns.
    virtual TMidiResult InClose(TMidiHandle handle) = 0;

    // Copies the text of a result code into `text` (NUL-terminated, cut to `size`); MidiErrInvalidParam
    // when the code has no text.
    TMidiResult InGetErrorText(TMidiResult code, char* text, std::size_t size);
};

// The services in force: the RtMidi ones unless a test installed others. Threads: any.
TMidiSystem& MidiSystem();
// Installs services (not owned); nullptr restores RtMidi. Threads: GUI, before the MIDI layer is made.
void SetMidiSystem(TMidiSystem* system);

} // namespace platform
