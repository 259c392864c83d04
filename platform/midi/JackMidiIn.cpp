#include "JackMidiIn.h"

#include <cerrno>

#include <jack/jack.h>
#include <jack/midiport.h>

namespace platform {

namespace {

// Several periods of a busy port: the reader falls that far behind only when the machine stalls.
constexpr std::size_t RingBytes = 256 * 1024;

constexpr uint8_t SysExStart = 0xF0;
constexpr uint8_t SysExEnd = 0xF7;
constexpr uint8_t FirstRealTime = 0xF8;

} // namespace

TJackMidiIn::TJackMidiIn(jack_port_t* port, TSink sink)
    : sink_(std::move(sink)), port_(port), ring_(RingBytes) {
    sem_init(&arrived_, 0, 0);
    reader_ = std::thread([this] { Read(); });
}

TJackMidiIn::~TJackMidiIn() {
    stopping_.store(true);
    sem_post(&arrived_);
    reader_.join();
    sem_destroy(&arrived_);
}

void TJackMidiIn::Process(uint32_t frames) {
    void* buffer = jack_port_get_buffer(port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            any |= ring_.Push(event.buffer, event.size);
    }
    if (any)
        sem_post(&arrived_);
}

void TJackMidiIn::Read() {
    const auto message = std::make_unique<uint8_t[]>(ring_.Capacity());
    for (;;) {
        while (sem_wait(&arrived_) != 0 && errno == EINTR) {
        }
        if (stopping_.load())
            return;
        std::size_t size = 0;
        while (ring_.Pop(message.get(), size))
            Dispatch(message.get(), size);
    }
}

// A sender may split a system-exclusive message over several events, and real-time messages (clock,
// active sensing) may come between the pieces. Any other status byte ends an unfinished message,
// which is then lost.
void TJackMidiIn::Dispatch(const uint8_t* bytes, std::size_t size) {
    const uint8_t first = bytes[0];
    if (first >= FirstRealTime && size == 1) {
        sink_(bytes, size);
        return;
    }
    if (first == SysExStart) {
        sysEx_.clear();
        inSysEx_ = true;
    } else if (inSysEx_ && first >= 0x80 && first != SysExEnd) {
        sysEx_.clear();
        inSysEx_ = false;
    }
    if (!inSysEx_) {
        sink_(bytes, size);
        return;
    }
    sysEx_.insert(sysEx_.end(), bytes, bytes + size);
    if (bytes[size - 1] == SysExEnd) {
        inSysEx_ = false;
        sink_(sysEx_.data(), sysEx_.size());
        sysEx_.clear();
    }
}

} // namespace platform
