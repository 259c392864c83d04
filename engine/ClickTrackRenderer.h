#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

#include "engine/rhythm/PracticeConfig.h"

namespace engine {

struct TClickTrackRequest {
    uint16_t Bpm = 120;
    uint8_t BeatsPerBar = 4;
    uint64_t Frames = 0; // length of the track
    rhythm::TPracticeConfig
        Practice{}; // what the bar sounds like and the routines, as the live click has them
};

// The longest track a WAVE file holds: its sizes are 32-bit, and the RIFF size counts 36 header bytes
// besides the 4-byte frames.
constexpr uint64_t MaxClickTrackFrames = (0xFFFFFFFFull - 36) / 4;

// Frames of `bars` bars of the request's track after its count-in bars, each at its own tempo (a
// trainer's), up to where a trainer ending at its goal ends the session. Threads: any.
uint64_t ClickTrackBarFrames(const TClickTrackRequest& request, uint32_t bars);

// Receives the samples of a track block by block (interleaved stereo 16-bit); false stops the render.
using TClickTrackSink = std::function<bool(const int16_t* samples, std::size_t frames)>;

// Renders the track with the click player the stream uses, buffer by buffer, the metronome running
// from the first frame on audio output with the request's practice configuration. A trainer that
// ends its session leaves the rest of the track silent. It has a metronome state of its own and touches
// nothing of the program's metronome, so it may run beside a playing one. Memory does not grow with the
// length. False when the sink stopped it. Threads: any (loads the click sounds from the resources).
bool RenderClickTrack(const TClickTrackRequest& request, const TClickTrackSink& sink);

// The system's write call; tests pass one that takes only part of each block, as pipes do.
using TWriteCall = std::function<ssize_t(int fd, const void* buffer, std::size_t count)>;

// Writes the track as a canonical WAVE file (16-bit stereo, 44.1 kHz). A new or regular file is
// replaced safely (temporary file, then rename); an existing FIFO or character device is written in
// place, as a pipe to a player or /dev/null expects. Returns an error text, empty on success.
std::string WriteClickTrack(const std::string& path, const TClickTrackRequest& request,
                            TWriteCall write = {});

} // namespace engine
