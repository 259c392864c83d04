#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One click sound: a whole canonical WAVE file (44-byte header, stereo 16-bit 44.1 kHz) from the
// program's resources. Only the first buffer of its sample data sounds.
class TClickSound {
public:
    static constexpr std::size_t HeaderSize = 44;

    // Loads the resource; raises platform::Exception when it is missing or not such a file, or when
    // it holds fewer than `clickFrames` frames.
    TClickSound(const std::string& resourceName, uint32_t clickFrames);

    const std::vector<uint8_t>& File() const { return file_; }
    // The sample data, starting with the first frame after the header.
    const int16_t* Samples() const { return reinterpret_cast<const int16_t*>(file_.data() + HeaderSize); }
    uint32_t Frames() const { return static_cast<uint32_t>((file_.size() - HeaderSize) / 4); }

private:
    std::vector<uint8_t> file_;
};

} // namespace engine
