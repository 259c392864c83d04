#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MidiSystem.h"

class RtMidiOut;

namespace platform {

class TJackMidiClient;

// The MIDI services: RtMidi on the ALSA sequencer when it can be opened, else our own JACK client
// (TJackMidiClient) when a server runs, else no ports at all. Product names are RtMidi's port names, and
// on JACK the ports' full names, as RtMidi gives them. Nothing is printed: the probes run with the audio
// libraries silenced and every RtMidi object reports to an error callback.
//
// Port numbers refer to the names seen by the last count; opening looks the name up afresh, so a port
// that came or went in between does not shift the others.
class TRtMidiSystem : public TMidiSystem {
public:
    enum class TBackend { None, Alsa, Jack };

    TRtMidiSystem();
    ~TRtMidiSystem() override;

    // Which services this machine offers; decided at the first call that needs them.
    TBackend Backend();

    uint32_t OutGetNumDevs() override;
    TMidiResult OutGetDevCaps(uint32_t port, TMidiCaps& caps) override;
    TMidiResult OutOpen(TMidiHandle& handle, uint32_t port) override;
    TMidiResult OutClose(TMidiHandle handle) override;
    TMidiResult OutShortMsg(TMidiHandle handle, uint32_t message) override;
    // On JACK the message goes out at its frame, a fixed latency after `due`.
    TMidiResult OutShortMsgAt(TMidiHandle handle, uint32_t message, TMonotonicTime due) override;

    uint32_t InGetNumDevs() override;
    TMidiResult InGetDevCaps(uint32_t port, TMidiCaps& caps) override;
    TMidiResult InOpen(TMidiHandle& handle, uint32_t port, TMidiInProc callback, uintptr_t instance) override;
    TMidiResult InPrepareHeader(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InAddBuffer(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InUnprepareHeader(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InStart(TMidiHandle handle) override;
    TMidiResult InStop(TMidiHandle handle) override;
    TMidiResult InReset(TMidiHandle handle) override;
    TMidiResult InClose(TMidiHandle handle) override;

private:
    // An RtMidi object kept for counting the ports of one direction, with the names it last saw.
    struct TLister;

    uint32_t Count(TLister& lister);
    TMidiResult Send(TMidiHandle handle, uint32_t message, int64_t dueNs);
    TMidiResult Caps(TLister& lister, uint32_t port, TMidiCaps& caps);
    // The name of a listed port; empty when the number is not listed.
    std::string ListedName(TLister& lister, uint32_t port);

    std::mutex mutex_;
    bool probed_ = false;
    TBackend backend_ = TBackend::None;
    std::unique_ptr<TLister> outputs_;
    std::unique_ptr<TLister> inputs_;
    // Output objects whose ports were closed, kept for the next open: RtMidi's JACK output frees its
    // ring buffer before it closes its JACK client, so deleting one can pull the buffer from under
    // JACK's process thread.
    std::vector<std::unique_ptr<RtMidiOut>> idleOutputs_;
    std::unique_ptr<TJackMidiClient> jack_;
};

} // namespace platform
