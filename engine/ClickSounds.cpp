#include "ClickSounds.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Resources.h"

namespace engine {

namespace {
uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
} // namespace

TClickSound::TClickSound(const std::string& resourceName, uint32_t clickFrames) {
    auto data = platform::LoadResource(resourceName);
    if (!data)
        throw platform::Exception("Resource " + resourceName + " not found");
    file_ = std::move(*data);
    const uint8_t* h = file_.data();
    const bool canonical = file_.size() >= HeaderSize && std::memcmp(h, "RIFF", 4) == 0 &&
                           std::memcmp(h + 8, "WAVEfmt ", 8) == 0 && Le32(h + 16) == 16 &&
                           Le16(h + 20) == 1 && Le16(h + 22) == 2 && Le32(h + 24) == 44100 &&
                           Le16(h + 34) == 16 && std::memcmp(h + 36, "data", 4) == 0 &&
                           Le32(h + 40) <= file_.size() - HeaderSize;
    if (!canonical)
        throw platform::Exception("Resource " + resourceName + " is not a stereo 16-bit 44100 Hz WAVE file");
    file_.resize(HeaderSize + Le32(h + 40));
    if (Frames() < clickFrames)
        throw platform::Exception("Resource " + resourceName + " is shorter than one buffer");
}

} // namespace engine
