#pragma once

#include <array>
#include <cstdint>

namespace rhythm {

// The sample data of one voice: interleaved stereo 16-bit frames, owned elsewhere (the sound bank).
struct TVoiceSound {
    const int16_t* Samples = nullptr;
    uint32_t Frames = 0;
};

// Gains in ten-thousandths: a master volume and a voice level, each in percent, multiply.
constexpr uint16_t UnityGain = 10000;
constexpr uint16_t GainOf(uint8_t masterPercent, uint8_t levelPercent) {
    return static_cast<uint16_t>(uint32_t{masterPercent > 100 ? 100u : masterPercent} *
                                 (levelPercent > 100 ? 100u : levelPercent));
}

// Mixes the clicks that sound at once: a click may still ring when the next one starts. A fixed
// number of voices, nothing allocated, no lock: the stream callback renders through it. Each click's
// gain is fixed when it starts, so a level changed meanwhile never steps inside a sounding click.
// At unity gain a lone click comes out sample for sample; overlapping clicks are summed and clipped to
// 16 bits. Threads: the one thread that renders (audio, or the export's).
class TVoiceMixer {
public:
    static constexpr int MaxVoices = 8;

    // Starts `sound` `offset` frames into the next block rendered (an offset past that block waits for
    // a later one). With every voice busy the one that started first gives way. A gain of 0 or an
    // empty sound starts nothing.
    void Trigger(TVoiceSound sound, uint32_t offset, uint16_t gain);

    // Writes the next `frames` frames: the sum of the voices sounding in them, silence elsewhere.
    void Render(int16_t* out, uint32_t frames);

    // Every voice stops at once.
    void Clear();

    // Voices sounding or waiting to start.
    int Busy() const;

private:
    static constexpr uint32_t Chunk = 512; // frames summed at a time, on the stack

    struct TPlaying {
        TVoiceSound Sound;
        uint32_t Position = 0; // frames already played
        uint32_t Delay = 0;    // frames of the next block before it starts
        uint16_t Gain = 0;
        uint64_t Order = 0; // 0: free
    };

    void RenderChunk(int16_t* out, uint32_t frames);

    std::array<TPlaying, MaxVoices> voices_{};
    uint64_t triggered_ = 0;
};

} // namespace rhythm
