#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JackMidiIn.h"
#include "JackMidiOut.h"
#include "MidiFrameGrid.h"
#include "MidiSystem.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace platform {

// The program's one JACK client for MIDI, inputs and outputs alike. It exists only while a port is
// open: an active client runs a process thread that wakes every period, which an idle program should
// not pay for. Listing the server's ports takes a short-lived client that is never activated.
//
// A port is never unregistered while the client is active: on every change of connections anywhere on
// the server, libjack walks the client's list of ports on its notification thread without a lock, and
// unregistering frees an entry of that list under the walk (a crash inside libjack). A closed port is
// disconnected instead and kept for its slot's next open; closing the client removes them all.
//
// Outputs are late by a fixed time: a click due at t is written at the frame of t plus one period plus
// a margin of 5 ms for a sender that wakes late, on a grid of frames (TMidiFrameGrid) so that the gaps
// between clicks are those between their due times, to the frame.
class TJackMidiClient {
public:
    // The most ports of each direction open at once.
    static constexpr std::size_t MaxPorts = 32;
    // Room for a sender that wakes up late.
    static constexpr uint32_t MarginMs = 5;

    TJackMidiClient();
    ~TJackMidiClient();
    TJackMidiClient(const TJackMidiClient&) = delete;
    TJackMidiClient& operator=(const TJackMidiClient&) = delete;

    // The server's MIDI ports we can send to (`sources` false) or receive from (true), by full name;
    // our own ports left out. Threads: GUI.
    std::vector<std::string> ListPorts(bool sources);

    // Registers a port connected to `destination`. Threads: GUI.
    TMidiResult OpenOutput(const std::string& destination, TJackMidiOut*& opened);
    // Registers a port connected from `source`; what arrives goes to `sink` on a reader thread.
    // Threads: GUI.
    TMidiResult OpenInput(const std::string& source, TJackMidiIn::TSink sink, TJackMidiIn*& opened);
    // Once these return, the process thread no longer touches the port. Threads: GUI.
    void CloseOutput(TJackMidiOut* port);
    void CloseInput(TJackMidiIn* port);

    // The fixed delay of an output from due time to frame, in frames; 0 while no port is open.
    uint32_t OutputLatencyFrames() const { return latencyFrames_.load(std::memory_order_relaxed); }

private:
    template <typename T> using TSlots = std::array<std::atomic<T*>, MaxPorts>;

    // Opens and activates the client for the first port. Under mutex_.
    TMidiResult Acquire();
    // Closes the client after the last port. Under mutex_.
    void Release();
    // A free slot's number, or MaxPorts. Under mutex_.
    template <typename T> static std::size_t FreeSlot(const TSlots<T>& slots);
    // Empties the slot of `port` and waits until no process call can still be using it. Under mutex_.
    template <typename T> bool Detach(TSlots<T>& slots, T* port);
    // Until a process call that began after this call has ended.
    void WaitForCycle();
    std::string PortName(const char* kind, std::size_t slot) const;
    // Registers a port for the slot, connected to (output) or from `remote`, with the client acquired
    // for it; on failure the client is released again. Under mutex_.
    TMidiResult AddPort(const std::string& remote, bool output, std::size_t slot, jack_port_t*& port);
    // Threads: GUI before the client is active, then JACK's process thread.
    bool MeasureServerClock();

    // Threads: JACK's process thread.
    static int Process(uint32_t frames, void* self);

    std::mutex mutex_;
    jack_client_t* client_ = nullptr;
    std::string clientName_; // as the server named it
    std::size_t openPorts_ = 0;
    // Each slot's registered port, open or kept for reuse; cleared when the client closes. The process
    // thread clears the buffer of a kept output, so what it carried last never reaches its next peer.
    std::array<std::atomic<jack_port_t*>, MaxPorts> outputPorts_{};
    std::array<jack_port_t*, MaxPorts> inputPorts_{};
    TSlots<TJackMidiOut> outputs_{};
    TSlots<TJackMidiIn> inputs_{};
    std::atomic<uint32_t> latencyFrames_{0};
    // Process calls begun and ended, for Detach.
    std::atomic<uint64_t> cyclesBegun_{0};
    std::atomic<uint64_t> cyclesEnded_{0};
    TMidiFrameGrid grid_{44100}; // the process thread's
    int64_t serverMinusMonotonic_ = 0;
};

} // namespace platform
