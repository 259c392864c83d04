/*
 * Mixes triggered clicks into 16-bit stereo output. Trigger puts a sound in a slot with a delay,
 * and Render works through the block in chunks, each summed in 32 bits and clipped once at the
 * end. Position and Delay carry over between chunks and calls.
 */
#include "VoiceMixer.h"

#include <algorithm>

namespace rhythm {

namespace {

int32_t Scaled(int16_t sample, uint16_t gain) {
    if (gain == UnityGain)
        return sample;
    const int32_t product = int32_t{sample} * gain;
    // Sample -3 at gain 5000: (-15000 - 5000) / 10000 = -2. Plain division would cut -1.5 to -1.
    return (product + (product < 0 ? -UnityGain / 2 : UnityGain / 2)) / UnityGain; // half away from zero
}

} // namespace

void TVoiceMixer::Trigger(TVoiceSound sound, uint32_t offset, uint16_t gain) {
    if (gain == 0 || sound.Frames == 0 || sound.Samples == nullptr)
        return;
    // Takes the first free slot, else the one with the lowest Order, which was triggered earliest.
    // Orders count from 1, leaving 0 to mark a free slot.
    TPlaying* slot = &voices_[0];
    for (TPlaying& voice : voices_) {
        if (voice.Order == 0) {
            slot = &voice;
            break;
        }
        if (voice.Order < slot->Order)
            slot = &voice;
    }
    *slot = TPlaying{sound, 0, offset, std::min(gain, UnityGain), ++triggered_};
}

void TVoiceMixer::Render(int16_t* out, uint32_t frames) {
    while (frames > 0) {
        const uint32_t n = std::min(frames, Chunk);
        RenderChunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void TVoiceMixer::RenderChunk(int16_t* out, uint32_t frames) {
    std::array<int32_t, 2 * Chunk> sum;
    uint32_t summed = 0; // frames of `sum` in use: silence most buffers costs a fill only
    for (TPlaying& voice : voices_) {
        if (voice.Order == 0)
            continue;
        // A delay of 700 drops to 188 after a 512-frame chunk, so the click starts 188 frames into
        // the next.
        if (voice.Delay >= frames) {
            voice.Delay -= frames;
            continue;
        }
        const uint32_t n = std::min(frames - voice.Delay, voice.Sound.Frames - voice.Position);
        const uint32_t end = voice.Delay + n;
        // `sum` starts uninitialised, so it must be zeroed up to this voice's end, including any
        // gap before its start, before samples are added.
        if (end > summed) {
            std::fill(sum.begin() + 2 * summed, sum.begin() + 2 * end, 0);
            summed = end;
        }
        const int16_t* from = voice.Sound.Samples + 2 * std::size_t{voice.Position};
        int32_t* to = sum.data() + 2 * std::size_t{voice.Delay};
        for (uint32_t i = 0; i < 2 * n; ++i)
            to[i] += Scaled(from[i], voice.Gain);
        voice.Position += n;
        voice.Delay = 0;
        if (voice.Position == voice.Sound.Frames)
            voice.Order = 0;
    }
    for (uint32_t i = 0; i < 2 * summed; ++i)
        out[i] = static_cast<int16_t>(std::clamp(sum[i], int32_t{-32768}, int32_t{32767}));
    std::fill(out + 2 * summed, out + 2 * frames, int16_t{0});
}

void TVoiceMixer::Clear() {
    for (TPlaying& voice : voices_)
        voice.Order = 0;
}

int TVoiceMixer::Busy() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const TPlaying& v) { return v.Order != 0; }));
}

} // namespace rhythm
