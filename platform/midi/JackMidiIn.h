#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "MidiInRing.h"

typedef struct _jack_port jack_port_t;

namespace platform {

// A MIDI input port of our JACK client (TJackMidiClient). JACK's process thread runs the whole JACK
// graph, the program's audio click included, so there it only copies each event into a ring and wakes
// a reader thread: no lock, no allocation. The reader puts together system-exclusive messages that came
// in pieces and hands each whole message to the sink.
class TJackMidiIn {
public:
    // A whole message: one to three bytes, or a system-exclusive message from F0 to F7. Threads: the
    // reader.
    using TSink = std::function<void(const uint8_t* bytes, std::size_t size)>;

    // Starts the reader for a port registered on the client. Threads: GUI.
    TJackMidiIn(jack_port_t* port, TSink sink);
    // Ends the reader; the client no longer calls Process. Threads: GUI.
    ~TJackMidiIn();
    TJackMidiIn(const TJackMidiIn&) = delete;
    TJackMidiIn& operator=(const TJackMidiIn&) = delete;

    jack_port_t* Port() const { return port_; }
    // Messages lost because the reader fell behind. Threads: any.
    uint64_t Dropped() const { return ring_.Dropped(); }

    // Threads: JACK's process thread.
    void Process(uint32_t frames);

private:
    // Threads: the reader.
    void Read();
    void Dispatch(const uint8_t* bytes, std::size_t size);

    const TSink sink_;
    jack_port_t* const port_;
    TMidiInRing ring_;
    sem_t arrived_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
    std::vector<uint8_t> sysEx_; // a system-exclusive message still waiting for its end; the reader's
    bool inSysEx_ = false;
};

} // namespace platform
