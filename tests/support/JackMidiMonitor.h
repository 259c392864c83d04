#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A JACK client of the test's own standing for a synthesizer: one MIDI input port, and every note on
// that reaches it stamped with its frame on JACK's clock (the period's first frame plus the event's
// offset). Writing the stamps allocates nothing on the process thread.
class TJackMidiMonitor {
public:
    TJackMidiMonitor(const char* name, std::size_t capacity) : frames_(capacity), name_(name) {}
    ~TJackMidiMonitor() { Close(); }
    TJackMidiMonitor(const TJackMidiMonitor&) = delete;
    TJackMidiMonitor& operator=(const TJackMidiMonitor&) = delete;

    bool Open() {
        client_ = jack_client_open(name_, JackNoStartServer, nullptr);
        if (!client_)
            return false;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &TJackMidiMonitor::Process, this);
        jack_set_xrun_callback(
            client_,
            [](void* arg) {
                auto* self = static_cast<TJackMidiMonitor*>(arg);
                const std::size_t n = self->xruns_.load(std::memory_order_relaxed);
                if (n < self->xrunFrames_.size())
                    self->xrunFrames_[n] = jack_frame_time(self->client_);
                self->xruns_.store(n + 1, std::memory_order_release);
                return 0;
            },
            this);
        return port_ && jack_activate(client_) == 0;
    }
    void Close() {
        if (client_)
            jack_client_close(client_);
        client_ = nullptr;
    }
    jack_client_t* Client() const { return client_; }
    // The input's full name, as the program lists it.
    std::string PortName() const { return jack_port_name(port_); }

    // The frames of the note ons so far; more than the capacity are counted, not kept.
    std::vector<uint32_t> NoteOnFrames() const {
        const std::size_t n = std::min(count_.load(std::memory_order_acquire), frames_.size());
        return {frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    std::size_t NoteOns() const { return count_.load(std::memory_order_acquire); }
    // Events that were not note ons (releases, controllers): all go through the same port.
    std::size_t Others() const { return others_.load(std::memory_order_acquire); }
    void Clear() {
        count_.store(0);
        others_.store(0);
        xruns_.store(0);
    }
    std::size_t Xruns() const { return xruns_.load(std::memory_order_acquire); }
    // Whether the server reported an xrun (a cycle it could not run in time, which moves its frame
    // clock) between two frames, or more xruns than were kept.
    bool XrunBetween(uint32_t from, uint32_t to) const {
        const std::size_t n = xruns_.load(std::memory_order_acquire);
        if (n > xrunFrames_.size())
            return true;
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<int32_t>(xrunFrames_[i] - from) >= 0 &&
                static_cast<int32_t>(to + 2048 - xrunFrames_[i]) >= 0)
                return true;
        return false;
    }

private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<TJackMidiMonitor*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        const jack_nframes_t start = jack_last_frame_time(self->client_);
        const uint32_t events = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < events; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0)
                continue;
            if (event.size == 3 && (event.buffer[0] & 0xF0) == 0x90 && event.buffer[2] != 0) {
                const std::size_t n = self->count_.load(std::memory_order_relaxed);
                if (n < self->frames_.size())
                    self->frames_[n] = start + event.time;
                self->count_.store(n + 1, std::memory_order_release);
            } else {
                self->others_.fetch_add(1, std::memory_order_release);
            }
        }
        return 0;
    }

    std::vector<uint32_t> frames_;
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> others_{0};
    std::array<uint32_t, 64> xrunFrames_{};
    std::atomic<std::size_t> xruns_{0};
    const char* name_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
};

} // namespace testsupport
