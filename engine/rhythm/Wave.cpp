/*
 * Checks, writes and loads WAVE data in one fixed layout: a 44-byte header followed directly by
 * the samples. LoadWaveResource passes what it reads through CheckCanonicalWave, so its callers
 * can take the samples from offset 44 without parsing.
 */
#include "Wave.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Resources.h"

namespace rhythm {

namespace {
uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to unsigned first, as shifting a value of 128 or more by 24 would
    // overflow an int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
} // namespace

uint32_t CheckCanonicalWave(const std::vector<uint8_t>& file, const std::string& name) {
    const uint8_t* h = file.data();
    // The size test must come first: it keeps the header reads in bounds and the final subtraction
    // from wrapping.
    const bool canonical = file.size() >= WaveHeaderSize && std::memcmp(h, "RIFF", 4) == 0 &&
                           std::memcmp(h + 8, "WAVEfmt ", 8) == 0 && Le32(h + 16) == 16 &&
                           Le16(h + 20) == 1 && Le16(h + 22) == 2 && Le32(h + 24) == 44100 &&
                           Le16(h + 34) == 16 && std::memcmp(h + 36, "data", 4) == 0 &&
                           Le32(h + 40) <= file.size() - WaveHeaderSize;
    if (!canonical)
        throw platform::Exception("Resource " + name + " is not a stereo 16-bit 44100 Hz WAVE file");
    return Le32(h + 40);
}

std::array<uint8_t, WaveHeaderSize> CanonicalWaveHeader(uint32_t frames) {
    std::array<uint8_t, WaveHeaderSize> header{};
    uint8_t* at = header.data();
    auto text = [&](const char* four) {
        std::memcpy(at, four, 4);
        at += 4;
    };
    auto le = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *at++ = static_cast<uint8_t>(value >> (8 * i));
    };
    const uint32_t dataBytes = frames * 4;
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1000 frames give 4000 data bytes and 4036
    // here.
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);         // PCM
    le(2, 2);         // channels
    le(44100, 4);     // frames per second
    le(44100 * 4, 4); // bytes per second
    le(4, 2);         // bytes per frame
    le(16, 2);        // bits per sample
    text("data");
    le(dataBytes, 4);
    return header;
}

std::vector<uint8_t> LoadWaveResource(const std::string& name) {
    auto data = platform::LoadResource(name);
    if (!data)
        throw platform::Exception("Resource " + name + " not found");
    // Cuts off whatever follows the sample data. TSoundBank derives its frame count from the file
    // size, so trailing bytes would be played as sound.
    data->resize(WaveHeaderSize + CheckCanonicalWave(*data, name));
    return std::move(*data);
}

} // namespace rhythm
