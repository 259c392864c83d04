#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TClickTrackRequest {
    uint16_t Bpm = 120;
    uint8_t BeatsPerBar = 4;
    uint64_t Frames = 0; // length of the track
};

// Drives the real stream callback buffer by buffer without a device, with the metronome running from
// the first frame on audio output. Returns interleaved stereo 16-bit samples. Threads: GUI, while no
// engine exists (it creates its own and restores the shared state afterwards).
std::vector<int16_t> RenderClickTrack(const TClickTrackRequest& request);

// Writes 16-bit stereo 44.1 kHz samples as a canonical WAVE file: to a temporary name beside the
// target, renamed over it once complete. Returns an error text, empty on success.
std::string WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples);

} // namespace engine
