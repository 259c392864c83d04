#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rhythm {

constexpr std::size_t WaveHeaderSize = 44;

// Checks that `file` is a canonical WAVE file in the stream's format (44-byte header, PCM, stereo,
// 16-bit, 44100 Hz) and returns the byte count of its sample data; raises platform::Exception naming
// `name` otherwise. Threads: any.
uint32_t CheckCanonicalWave(const std::vector<uint8_t>& file, const std::string& name);

// The 44-byte header of a canonical WAVE file holding `frames` stereo 16-bit frames at 44100 Hz.
std::array<uint8_t, WaveHeaderSize> CanonicalWaveHeader(uint32_t frames);

// Loads the resource `name` and checks it as above. Threads: any but audio (allocates, reads Qt's
// resources).
std::vector<uint8_t> LoadWaveResource(const std::string& name);

} // namespace rhythm
