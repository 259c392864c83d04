/*
 * Runs the MIDI services on one of two backends, RtMidi over ALSA or the client in jack_, picked
 * once by a probe. Counting a direction's ports stores their names, and the capability and open
 * calls look port numbers up in that list, so a count has to come first. Opening puts a port
 * object on the heap and hands out its address as the handle; sending, buffer calls and closing
 * turn the handle back into the object. mutex_ covers the backend choice, the name lists and the
 * idle outputs, while each output port has its own lock for sending through RtMidi.
 */
#include "RtMidiSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include "JackMidiClient.h"
#include "MidiInPort.h"
#include "platform/AudioLibraries.h"

namespace platform {

namespace {

constexpr const char* ClientName = "Taktolino";

// What an RtMidi object reported through its error callback since it was last cleared. RtMidi throws
// or prints only when no callback is set, so every object gets one before its first call.
struct TRtErrors {
    bool Failed = false;
    RtMidiError::Type Type = RtMidiError::UNSPECIFIED;

    // Static because RtMidi takes a plain function pointer plus a user pointer, here the record
    // itself. A later report in the same call overwrites the type of an earlier one.
    static void Record(RtMidiError::Type type, const std::string&, void* self) {
        auto* errors = static_cast<TRtErrors*>(self);
        errors->Failed = true;
        errors->Type = type;
    }
};

// Types without a case of their own, warnings among them, come out as MidiErrFailed.
TMidiResult ResultOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::INVALID_PARAMETER:
    case RtMidiError::INVALID_DEVICE:
    case RtMidiError::NO_DEVICES_FOUND:
        return MidiErrBadDeviceId;
    case RtMidiError::MEMORY_ERROR:
        return MidiErrNoMemory;
    case RtMidiError::DRIVER_ERROR:
        return MidiErrNoDriver;
    case RtMidiError::INVALID_USE:
        return MidiErrAllocated;
    default:
        return MidiErrFailed;
    }
}

// Runs an RtMidi call and turns what it reported, by callback or by throwing, into a result code.
template <typename Call> TMidiResult Guarded(TRtErrors& errors, Call call) {
    // Cleared for each call, so a failure left over from an earlier call is not blamed on this
    // one.
    errors = {};
    try {
        call();
    } catch (const RtMidiError& error) {
        // RtMidiError and bad_alloc both derive from std::exception, so they must be caught before
        // the general handler or their specific codes would be lost.
        return ResultOf(error.getType());
    } catch (const std::bad_alloc&) {
        return MidiErrNoMemory;
    } catch (const std::exception&) {
        return MidiErrFailed;
    }
    // The call may return normally and still have failed: with a callback set, RtMidi reports
    // there instead of throwing.
    return errors.Failed ? ResultOf(errors.Type) : MidiNoError;
}

RtMidi::Api ApiOf(TRtMidiSystem::TBackend backend) {
    return backend == TRtMidiSystem::TBackend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi announces a missing sequencer or server on standard error before a callback can be set, so
// the services are tried here first, quietly.
TRtMidiSystem::TBackend ProbeBackend() {
    SilenceAudioLibraryMessages();
    snd_seq_t* sequencer = nullptr;
    // Opened just to learn whether it can be, and closed again at once; RtMidi opens its own
    // later.
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) == 0) {
        snd_seq_close(sequencer);
        return TRtMidiSystem::TBackend::Alsa;
    }
    jack_status_t status{};
    // JackNoStartServer keeps the probe from launching a server where none is running.
    if (jack_client_t* client = jack_client_open("taktolino-probe", JackNoStartServer, &status)) {
        jack_client_close(client);
        return TRtMidiSystem::TBackend::Jack;
    }
    return TRtMidiSystem::TBackend::None;
}

std::vector<std::string> PortNames(RtMidi& lister, TRtErrors& errors) {
    std::vector<std::string> names;
    // The result code is dropped on purpose of the return type: if a call throws, the names
    // gathered up to then are returned, which may be none.
    Guarded(errors, [&] {
        const unsigned count = lister.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(lister.getPortName(i));
    });
    return names;
}

// Opens, on an RtMidi object without an open port, the port that carries the listed name now.
TMidiResult OpenByName(RtMidi& midi, TRtErrors& errors, const std::string& name, const char* ownPortName) {
    // The index comes from a fresh listing, not from the caller's number. If the last count saw A,
    // B, C and A has gone since, C was port 2 but is opened here as index 1. Of several ports with
    // the same name the first is taken.
    const std::vector<std::string> names = PortNames(midi, errors);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return MidiErrBadDeviceId;
    const auto index = static_cast<unsigned>(found - names.begin());
    const TMidiResult result = Guarded(errors, [&] { midi.openPort(index, ownPortName); });
    // Catches an open that reported nothing yet left no port open.
    if (result == MidiNoError && !midi.isPortOpen())
        return MidiErrAllocated;
    return result;
}

// Bytes of a short message by its status; 0 for what is not a short message.
std::size_t ShortMessageLength(uint8_t status) {
    if (status < 0x80)
        return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0) || status == 0xF2)
        return 3;
    if (status < 0xE0 || status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF6 || status >= 0xF8)
        return 1;
    return 0;
}

// An open output port, with Out set on ALSA or Jack set on JACK. Its address is the handle, so it
// must stay where it is from OutOpen until OutClose deletes it. Errors is declared before Out so
// that it is destroyed after the object that reports into it.
struct TOutPort {
    std::mutex SendMutex;
    TRtErrors Errors;
    std::unique_ptr<RtMidiOut> Out;
    TJackMidiOut* Jack = nullptr; // owned by the client

    TMidiHandle Handle() { return static_cast<TMidiHandle>(reinterpret_cast<uintptr_t>(this)); }
    static TOutPort* FromHandle(TMidiHandle handle) {
        return reinterpret_cast<TOutPort*>(static_cast<uintptr_t>(handle));
    }
};

// An open input port. On the ALSA sequencer RtMidi reads on a thread of its own and calls Received
// there. On JACK, RtMidi would call it on JACK's process thread after growing a vector for the bytes,
// so a port of our own client (TJackMidiIn) takes its place and delivers on an ordinary thread.
struct TInPort : TMidiInPort {
    using TMidiInPort::TMidiInPort;
    TRtErrors Errors;
    std::unique_ptr<RtMidiIn> In;
    TJackMidiIn* Jack = nullptr; // owned by the client

    static TInPort* FromHandle(TMidiHandle handle) {
        // The downcast holds because InOpen creates its ports as TInPort.
        return static_cast<TInPort*>(TMidiInPort::FromHandle(handle));
    }

    // RtMidi's ALSA input thread.
    static void Received(double, std::vector<unsigned char>* message, void* self) {
        // RtMidi's time stamp, the first parameter, is not passed on.
        static_cast<TInPort*>(self)->Deliver(message->data(), message->size());
    }
};

} // namespace

// What one direction needs for counting. Names gives port numbers their meaning until the next
// count replaces it, and is read and written under mutex_.
struct TRtMidiSystem::TLister {
    bool Input = false;
    TRtErrors Errors;
    std::unique_ptr<RtMidiIn> In;
    std::unique_ptr<RtMidiOut> Out;
    RtMidi* Midi = nullptr; // whichever of the two this direction uses
    std::vector<std::string> Names;
};

TRtMidiSystem::TRtMidiSystem()
    : outputs_(std::make_unique<TLister>()), inputs_(std::make_unique<TLister>()),
      jack_(std::make_unique<TJackMidiClient>()) {
    inputs_->Input = true;
}

// Defaulted here because the header just declares TLister and TJackMidiClient, and unique_ptr
// needs the complete types to delete them.
TRtMidiSystem::~TRtMidiSystem() = default;

TRtMidiSystem::TBackend TRtMidiSystem::Backend() {
    // Probing under the lock makes simultaneous first callers share one probe. The answer is kept
    // for the object's lifetime, None included, so a server started later goes unnoticed.
    std::lock_guard lock(mutex_);
    if (!probed_) {
        backend_ = ProbeBackend();
        probed_ = true;
    }
    return backend_;
}

uint32_t TRtMidiSystem::Count(TLister& lister) {
    // Must come before the lock below: Backend() takes mutex_ itself, and a std::mutex cannot be
    // locked twice by one thread.
    const TBackend backend = Backend();
    std::lock_guard lock(mutex_);
    // Emptied first, so that after a count that finds nothing the old port numbers are refused.
    lister.Names.clear();
    if (backend == TBackend::None)
        return 0;
    if (backend == TBackend::Jack) {
        // Our client lists them: RtMidi would keep a client of its own active for it.
        lister.Names = jack_->ListPorts(lister.Input);
        return static_cast<uint32_t>(lister.Names.size());
    }
    if (!lister.Midi) {
        Guarded(lister.Errors, [&] {
            if (lister.Input)
                lister.Midi = (lister.In = std::make_unique<RtMidiIn>(ApiOf(backend), ClientName)).get();
            else
                lister.Midi = (lister.Out = std::make_unique<RtMidiOut>(ApiOf(backend), ClientName)).get();
            lister.Midi->setErrorCallback(&TRtErrors::Record, &lister.Errors);
        });
        // Still null when the constructor threw; the next count then tries again.
        if (!lister.Midi)
            return 0;
    }
    lister.Names = PortNames(*lister.Midi, lister.Errors);
    return static_cast<uint32_t>(lister.Names.size());
}

TMidiResult TRtMidiSystem::Caps(TLister& lister, uint32_t port, TMidiCaps& caps) {
    caps = {};
    std::lock_guard lock(mutex_);
    if (port >= lister.Names.size())
        return MidiErrBadDeviceId;
    const std::string& name = lister.Names[port];
    // The record was zeroed above, which pads shorter names with NULs. A name of 32 or more
    // characters fills the field without a terminating NUL: of 40 characters the first 32 are
    // copied. Opening is not affected, as it uses the full name from the list.
    std::memcpy(caps.ProductName, name.data(), std::min(name.size(), MidiProductNameLength));
    return MidiNoError;
}

// Returns a copy, so callers can go on to open the port without holding mutex_ while another count
// replaces the list.
std::string TRtMidiSystem::ListedName(TLister& lister, uint32_t port) {
    std::lock_guard lock(mutex_);
    return port < lister.Names.size() ? lister.Names[port] : std::string();
}

uint32_t TRtMidiSystem::OutGetNumDevs() {
    return Count(*outputs_);
}

TMidiResult TRtMidiSystem::OutGetDevCaps(uint32_t port, TMidiCaps& caps) {
    return Caps(*outputs_, port, caps);
}

TMidiResult TRtMidiSystem::OutOpen(TMidiHandle& handle, uint32_t port) {
    handle = NoMidiHandle;
    const std::string name = ListedName(*outputs_, port);
    // Covers a number outside the last count as well as a listed port whose name is empty.
    if (name.empty())
        return MidiErrBadDeviceId;
    auto open = std::make_unique<TOutPort>();
    if (Backend() == TBackend::Jack) {
        const TMidiResult result = jack_->OpenOutput(name, open->Jack);
        if (result == MidiNoError)
            handle = open.release()->Handle();
        return result;
    }
    {
        // Held just for taking an idle object, since Backend() in the guarded call below locks
        // mutex_ again.
        std::lock_guard lock(mutex_);
        if (!idleOutputs_.empty()) {
            open->Out = std::move(idleOutputs_.back());
            idleOutputs_.pop_back();
        }
    }
    TMidiResult result = Guarded(open->Errors, [&] {
        if (!open->Out)
            open->Out = std::make_unique<RtMidiOut>(ApiOf(Backend()), ClientName);
        // Set anew even on a reused object, whose callback still points at the error record of the
        // port it served before.
        open->Out->setErrorCallback(&TRtErrors::Record, &open->Errors);
    });
    if (result == MidiNoError)
        result = OpenByName(*open->Out, open->Errors, name, "Taktolino out");
    if (result != MidiNoError) {
        // An object without an open port goes back for the next attempt; one that reports an error
        // but has its port open is destroyed with `open`.
        if (open->Out && !open->Out->isPortOpen()) {
            std::lock_guard lock(mutex_);
            idleOutputs_.push_back(std::move(open->Out));
        }
        return result;
    }
    // From here the handle owns the port, until OutClose takes it back.
    handle = open.release()->Handle();
    return MidiNoError;
}

TMidiResult TRtMidiSystem::OutClose(TMidiHandle handle) {
    if (handle == NoMidiHandle)
        return MidiErrInvalidHandle;
    // Takes ownership back, so the port is deleted on every way out. The handle is dead even when
    // closing returns an error and must not be used for another try.
    std::unique_ptr<TOutPort> port(TOutPort::FromHandle(handle));
    jack_->CloseOutput(port->Jack);
    if (port->Out) {
        const TMidiResult result = Guarded(port->Errors, [&] { port->Out->closePort(); });
        if (result != MidiNoError)
            return result; // the object is dropped with its port; only a closed one is kept
        std::lock_guard lock(mutex_);
        idleOutputs_.push_back(std::move(port->Out));
    }
    return MidiNoError;
}

TMidiResult TRtMidiSystem::OutShortMsg(TMidiHandle handle, uint32_t message) {
    return Send(handle, message, 0);
}

TMidiResult TRtMidiSystem::OutShortMsgAt(TMidiHandle handle, uint32_t message, TMonotonicTime due) {
    return Send(handle, message,
                std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count());
}

TMidiResult TRtMidiSystem::Send(TMidiHandle handle, uint32_t message, int64_t dueNs) {
    if (handle == NoMidiHandle)
        return MidiErrInvalidHandle;
    // Unpacks from the low byte up: 0x007F3C90 becomes 90 3C 7F and is sent as 3 bytes, while
    // 0x000005C0 is sent as C0 05 without the third byte.
    const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                              static_cast<uint8_t>(message >> 16)};
    const std::size_t size = ShortMessageLength(bytes[0]);
    if (size == 0)
        return MidiErrInvalidParam;
    TOutPort* port = TOutPort::FromHandle(handle);
    // The due time matters on this path alone; RtMidi sends at once below.
    if (port->Jack)
        return port->Jack->Send(bytes, size, dueNs) ? MidiNoError : MidiErrNotReady;
    // Also guards Errors, which each guarded call clears and then reads.
    std::lock_guard lock(port->SendMutex);
    return Guarded(port->Errors, [&] { port->Out->sendMessage(bytes, size); });
}

uint32_t TRtMidiSystem::InGetNumDevs() {
    return Count(*inputs_);
}

TMidiResult TRtMidiSystem::InGetDevCaps(uint32_t port, TMidiCaps& caps) {
    return Caps(*inputs_, port, caps);
}

TMidiResult TRtMidiSystem::InOpen(TMidiHandle& handle, uint32_t port, TMidiInProc callback,
                                  uintptr_t instance) {
    handle = NoMidiHandle;
    if (!callback)
        return MidiErrInvalidParam;
    const std::string name = ListedName(*inputs_, port);
    if (name.empty())
        return MidiErrBadDeviceId;
    auto open = std::make_unique<TInPort>(callback, instance);
    TMidiResult result = MidiNoError;
    if (Backend() == TBackend::Jack) {
        // The lambda keeps this raw pointer; it stays valid after release() because the port
        // itself does not move.
        TInPort* port = open.get();
        result = jack_->OpenInput(
            name, [port](const uint8_t* bytes, std::size_t size) { port->Deliver(bytes, size); }, open->Jack);
    } else {
        result = Guarded(open->Errors, [&] {
            open->In = std::make_unique<RtMidiIn>(ApiOf(Backend()), ClientName);
            open->In->setErrorCallback(&TRtErrors::Record, &open->Errors);
            // Everything reaches the callback, as from the system: the layer decides what to drop.
            open->In->ignoreTypes(false, false, false);
            // Set before OpenByName opens the port, so that the first message already finds the
            // callback.
            open->In->setCallback(&TInPort::Received, open.get());
        });
        if (result == MidiNoError)
            result = OpenByName(*open->In, open->Errors, name, "Taktolino in");
    }
    if (result != MidiNoError)
        return result;
    handle = open.release()->Handle();
    return MidiNoError;
}

// As in the calls below, just NoMidiHandle is refused here; any other value must be the handle of
// a port still open.
TMidiResult TRtMidiSystem::InPrepareHeader(TMidiHandle handle, TMidiHeader& header) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->Prepare(header);
}

TMidiResult TRtMidiSystem::InAddBuffer(TMidiHandle handle, TMidiHeader& header) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->AddBuffer(header);
}

TMidiResult TRtMidiSystem::InUnprepareHeader(TMidiHandle handle, TMidiHeader& header) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->Unprepare(header);
}

TMidiResult TRtMidiSystem::InStart(TMidiHandle handle) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->Start();
}

TMidiResult TRtMidiSystem::InStop(TMidiHandle handle) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->Stop();
}

TMidiResult TRtMidiSystem::InReset(TMidiHandle handle) {
    return handle == NoMidiHandle ? MidiErrInvalidHandle : TInPort::FromHandle(handle)->Reset();
}

TMidiResult TRtMidiSystem::InClose(TMidiHandle handle) {
    if (handle == NoMidiHandle)
        return MidiErrInvalidHandle;
    TInPort* port = TInPort::FromHandle(handle);
    // A refusal leaves the port and its handle in use. InReset hands queued buffers back, after
    // which closing can be tried again.
    if (const TMidiResult result = port->CanClose(); result != MidiNoError)
        return result;
    // Ending the RtMidi object or the JACK client ends their threads, so no delivery outlives the port.
    port->In.reset();
    jack_->CloseInput(port->Jack);
    delete port;
    return MidiNoError;
}

} // namespace platform
