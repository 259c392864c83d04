#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "OnsetDetector.h"

namespace testsupport {

// Our JACK client: two inputs fed from another client's outputs, onsets on JACK's frame clock.
class TJackRecorder {
public:
    TJackRecorder(const char* name, std::size_t capacity) : onsets(capacity), name_(name) {}
    ~TJackRecorder() { Close(); }

    bool Open() {
        client_ = jack_client_open(name_, JackNoStartServer, nullptr);
        if (!client_)
            return false;
        for (int c = 0; c < 2; ++c)
            ports_[c] =
                jack_port_register(client_, c ? "in_1" : "in_0", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &TJackRecorder::Process, this);
        jack_set_xrun_callback(
            client_,
            [](void* arg) {
                auto* self = static_cast<TJackRecorder*>(arg);
                const uint64_t n = self->xruns.load(std::memory_order_relaxed);
                if (n < self->xrunFrames.size())
                    self->xrunFrames[n] = jack_frame_time(self->client_);
                self->xruns.store(n + 1, std::memory_order_release);
                return 0;
            },
            this);
        return jack_activate(client_) == 0;
    }

    // Whether a JACK xrun was reported between two frames of the recording (JACK's frame clock), or so
    // many xruns that their frames were not all kept.
    bool XrunBetween(uint64_t from, uint64_t to) const {
        const uint64_t n = xruns.load(std::memory_order_acquire);
        if (n > xrunFrames.size())
            return true;
        for (uint64_t i = 0; i < n; ++i)
            if (xrunFrames[i] >= from && xrunFrames[i] <= to + 2048)
                return true;
        return false;
    }

    // Connects every output port whose name matches the regular expression `prefix` to our inputs.
    int ConnectFrom(const char* prefix) {
        const char** names = jack_get_ports(client_, prefix, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        int connected = 0;
        for (int i = 0; names && names[i] && i < 2; ++i)
            connected += jack_connect(client_, names[i], jack_port_name(ports_[i])) == 0;
        jack_free(names);
        return connected;
    }

    void Close() {
        if (client_)
            jack_client_close(client_);
        client_ = nullptr;
    }

    testsupport::TOnsetDetector onsets;
    std::atomic<uint64_t> xruns{0};
    std::array<uint64_t, 64> xrunFrames{}; // jack_frame_time when each of the first xruns was reported

private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<TJackRecorder*>(arg);
        const uint64_t first = jack_last_frame_time(self->client_);
        auto* left = static_cast<const float*>(jack_port_get_buffer(self->ports_[0], frames));
        auto* right = static_cast<const float*>(jack_port_get_buffer(self->ports_[1], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            self->onsets.Feed(first + i, static_cast<int16_t>(std::lrint(left[i] * 32768.0f)),
                              static_cast<int16_t>(std::lrint(right[i] * 32768.0f)));
        return 0;
    }

    const char* name_;
    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {};
};

} // namespace testsupport
