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

TJackMidiIn::TJackMidiIn(TSink sink) : sink_(std::move(sink)), ring_(RingBytes) {
    sem_init(&arrived_, 0, 0);
    reader_ = std::thread([this] { Read(); });
}

TJackMidiIn::~TJackMidiIn() {
    if (client_)
        jack_client_close(client_);
    stopping_.store(true);
    sem_post(&arrived_);
    reader_.join();
    sem_destroy(&arrived_);
}

TMidiResult TJackMidiIn::Open(const std::string& clientName, const std::string& portName,
                              const std::string& source, TSink sink, std::unique_ptr<TJackMidiIn>& opened) {
    std::unique_ptr<TJackMidiIn> in(new TJackMidiIn(std::move(sink)));
    const TMidiResult result = in->Connect(clientName, portName, source);
    if (result == MidiNoError)
        opened = std::move(in);
    return result;
}

TMidiResult TJackMidiIn::Connect(const std::string& clientName, const std::string& portName,
                                 const std::string& source) {
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!client_)
        return MidiErrNoDriver;
    const jack_port_t* from = jack_port_by_name(client_, source.c_str());
    if (!from || !(jack_port_flags(from) & JackPortIsOutput) ||
        std::string(jack_port_type(from)) != JACK_DEFAULT_MIDI_TYPE)
        return MidiErrBadDeviceId;
    port_ = jack_port_register(client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port_ || jack_set_process_callback(client_, &Process, this) != 0 || jack_activate(client_) != 0)
        return MidiErrFailed;
    const int connected = jack_connect(client_, source.c_str(), jack_port_name(port_));
    return connected == 0 || connected == EEXIST ? MidiNoError : MidiErrFailed;
}

int TJackMidiIn::Process(uint32_t frames, void* self) {
    auto* in = static_cast<TJackMidiIn*>(self);
    void* buffer = jack_port_get_buffer(in->port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            any |= in->ring_.Push(event.buffer, event.size);
    }
    if (any)
        sem_post(&in->arrived_);
    return 0;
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
