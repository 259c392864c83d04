/*
 * Passes messages from sending threads into the queue and wraps the JACK buffer calls that the
 * header's Process template makes on the process thread.
 */
#include "JackMidiOut.h"

#include <jack/jack.h>
#include <jack/midiport.h>

namespace platform {

namespace {
// Far more than a metronome and a forwarded keyboard send within the latency.
constexpr std::size_t QueuedMessages = 4096;
} // namespace

TJackMidiOut::TJackMidiOut(jack_port_t* port, uint32_t latencyFrames)
    : port_(port), latencyFrames_(latencyFrames), queue_(QueuedMessages) {}

bool TJackMidiOut::Send(const uint8_t* bytes, std::size_t size, int64_t dueNs) {
    std::lock_guard lock(sendMutex_);
    return queue_.Push(bytes, size, dueNs);
}

void* TJackMidiOut::ClearedBuffer(uint32_t frames) {
    void* buffer = jack_port_get_buffer(port_, frames);
    // JACK needs the output buffer cleared in every cycle before events are written, even when the
    // period has none.
    jack_midi_clear_buffer(buffer);
    return buffer;
}

void TJackMidiOut::Write(void* buffer, uint32_t offset, const uint8_t* bytes, std::size_t size) {
    jack_midi_event_write(buffer, offset, bytes, size);
}

} // namespace platform
