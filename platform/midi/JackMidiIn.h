#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MidiInRing.h"
#include "MidiSystem.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace platform {

// A MIDI input on a JACK client of its own, connected to one source port. JACK's process thread runs
// the whole JACK graph, the program's audio click included, so there it only copies each event into
// a ring and wakes a reader thread: no lock, no allocation. The reader puts together
// system-exclusive messages that came in pieces and hands each whole message to the sink.
class TJackMidiIn {
public:
    // A whole message: one to three bytes, or a system-exclusive message from F0 to F7. Threads: the
    // reader.
    using TSink = std::function<void(const uint8_t* bytes, std::size_t size)>;

    // Creates the client, registers `portName` and connects the source port to it. Threads: GUI.
    static TMidiResult Open(const std::string& clientName, const std::string& portName,
                            const std::string& source, TSink sink, std::unique_ptr<TJackMidiIn>& opened);
    // Closes the client (no process call runs after that), then ends the reader. Threads: GUI.
    ~TJackMidiIn();
    TJackMidiIn(const TJackMidiIn&) = delete;
    TJackMidiIn& operator=(const TJackMidiIn&) = delete;

    // Messages lost because the reader fell behind. Threads: any.
    uint64_t Dropped() const { return ring_.Dropped(); }

private:
    explicit TJackMidiIn(TSink sink);
    TMidiResult Connect(const std::string& clientName, const std::string& portName,
                        const std::string& source);

    // Threads: JACK's process thread.
    static int Process(uint32_t frames, void* self);
    // Threads: the reader.
    void Read();
    void Dispatch(const uint8_t* bytes, std::size_t size);

    const TSink sink_;
    TMidiInRing ring_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    sem_t arrived_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
    std::vector<uint8_t> sysEx_; // a system-exclusive message still waiting for its end; the reader's
    bool inSysEx_ = false;
};

} // namespace platform
