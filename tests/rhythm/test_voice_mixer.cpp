// The fixed voice mixer: a lone click comes out sample for sample at unity gain, gains round, clicks
// that overlap are summed and clipped, a click may start in a later block, and a ninth voice takes the
// place of the oldest.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/rhythm/VoiceMixer.h"

using namespace rhythm;

namespace {

// A stereo sound whose every sample is distinct, so that a misplaced frame shows.
std::vector<int16_t> Ramp(uint32_t frames, int16_t first, int16_t step = 7) {
    std::vector<int16_t> samples(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // Left and right carry opposite signs, so swapped channels show too. The values must stay
        // within 16 bits: 883 frames from -3000 end at -3000 + 7 × 882 = 3174.
        samples[2 * i] = static_cast<int16_t>(first + step * int(i));
        samples[2 * i + 1] = static_cast<int16_t>(-(first + step * int(i)));
    }
    return samples;
}

std::vector<int16_t> Constant(uint32_t frames, int16_t value) {
    return std::vector<int16_t>(2 * frames, value);
}

// Passes a pointer into the vector, so the vector has to stay alive and unchanged while the mixer
// may still play it. The length is in frames, half the number of samples.
TVoiceSound Sound(const std::vector<int16_t>& samples) {
    return {samples.data(), static_cast<uint32_t>(samples.size() / 2)};
}

// Renders in consecutive blocks, the last one cut to what remains: 2000 frames in blocks of 333
// are six full blocks and one of 2. The block size must not be 0, or the loop would never advance.
std::vector<int16_t> RenderBlocks(TVoiceMixer& mixer, uint32_t frames, uint32_t block) {
    std::vector<int16_t> out(2 * frames, 12345); // the mixer must write every sample
    for (uint32_t at = 0; at < frames; at += block)
        mixer.Render(out.data() + 2 * at, std::min(block, frames - at));
    return out;
}

} // namespace

class LoneClick : public ::testing::TestWithParam<uint32_t /*block*/> {};

// The sound covers frames 100 to 982, so small blocks split it many times and a block of 2048
// holds it whole; the output must be the same either way.
TEST_P(LoneClick, AtUnityGainIsTheSoundSampleForSample) {
    const auto click = Ramp(883, -3000);
    TVoiceMixer mixer;
    mixer.Trigger(Sound(click), 100, UnityGain);
    const auto out = RenderBlocks(mixer, 2000, GetParam());
    std::vector<int16_t> expected(2 * 2000, 0);
    std::copy(click.begin(), click.end(), expected.begin() + 2 * 100);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(mixer.Busy(), 0) << "the voice is free once the sound has ended";
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, LoneClick, ::testing::Values(512u, 64u, 333u, 1u, 2048u));

// Gains are in ten-thousandths. 1 × 5000 is 0.5 and becomes 1, where rounding to even would give
// 0; -32768 × 6000 is -19660.8 and becomes -19661.
TEST(VoiceMixer, GainsRoundHalfAwayFromZero) {
    struct {
        int16_t sample;
        uint16_t gain;
        int16_t expected;
    } const cases[] = {{1, 5000, 1},
                       {-1, 5000, -1},
                       {3, 5000, 2},
                       {2, 2500, 1},
                       {32767, 6000, 19660},
                       {-32768, 6000, -19661},
                       {-32768, 10000, -32768},
                       {32767, 1, 3},
                       {12345, 9999, 12344},
                       {1000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sample << " x " << c.gain);
        const auto sound = Constant(4, c.sample);
        TVoiceMixer mixer;
        mixer.Trigger(Sound(sound), 0, c.gain);
        std::vector<int16_t> out(8);
        mixer.Render(out.data(), 4);
        EXPECT_EQ(out, std::vector<int16_t>(8, c.expected));
    }
}

// The first click covers frames 0 to 599 and the second 300 to 899. The gain applies before the
// sum, the clipping after it: 30000 + 10000 × 0.5 = 35000 is held at 32767.
TEST(VoiceMixer, OverlappingClicksAreSummedAndClippedTo16Bits) {
    struct {
        int16_t a, b;
        uint16_t gainB;
        int16_t expected;    // while both sound
        int16_t secondAlone; // after the first has ended
    } const cases[] = {{20000, 20000, UnityGain, 32767, 20000}, {-20000, -20000, UnityGain, -32768, -20000},
                       {10000, -3000, UnityGain, 7000, -3000},  {30000, 10000, 5000, 32767, 5000},
                       {30000, -10000, 5000, 25000, -5000},     {-32768, -1, UnityGain, -32768, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        const auto first = Constant(600, c.a), second = Constant(600, c.b);
        TVoiceMixer mixer;
        mixer.Trigger(Sound(first), 0, UnityGain);
        mixer.Trigger(Sound(second), 300, c.gainB);
        // The block edge at frame 512 falls inside the overlap, so both voices must carry on from
        // where they were.
        const auto out = RenderBlocks(mixer, 1000, 512);
        EXPECT_EQ(out[2 * 299], c.a) << "the first alone";
        EXPECT_EQ(out[2 * 300], c.expected) << "both";
        // The last frame of the overlap, read on the right channel; the other checks read the
        // left.
        EXPECT_EQ(out[2 * 599 + 1], c.expected);
        EXPECT_EQ(out[2 * 600], c.secondAlone);
        EXPECT_EQ(out[2 * 900], 0) << "both have ended";
    }
}

TEST(VoiceMixer, AClickMayStartInALaterBlock) {
    const auto click = Ramp(100, 500);
    TVoiceMixer mixer;
    mixer.Trigger(Sound(click), 1300, UnityGain); // two blocks of 512 later, at frame 276 of the third
    const auto out = RenderBlocks(mixer, 1536, 512);
    std::vector<int16_t> expected(2 * 1536, 0);
    std::copy(click.begin(), click.end(), expected.begin() + 2 * 1300);
    EXPECT_EQ(out, expected);
}

TEST(VoiceMixer, ANinthClickTakesTheOldestVoice) {
    // Nine long clicks of distinct levels, one every 10 frames: at frame 100 the first has been cut
    // off, the other eight still sound.
    std::vector<std::vector<int16_t>> sounds;
    // Each click has a bit of its own, so the sum tells exactly which voices are sounding.
    for (int i = 0; i < 9; ++i)
        sounds.push_back(Constant(1000, static_cast<int16_t>(1 << i)));
    TVoiceMixer mixer;
    for (int i = 0; i < 9; ++i)
        mixer.Trigger(Sound(sounds[i]), 10 * i, UnityGain);
    EXPECT_EQ(mixer.Busy(), TVoiceMixer::MaxVoices);
    std::vector<int16_t> out(2 * 100);
    mixer.Render(out.data(), 100);
    EXPECT_EQ(out[2 * 5], 0) << "the first click gave way before it started";
    // Frame 15 lies after the start of the second click and before the third; it would read 3 if
    // the first were still there.
    EXPECT_EQ(out[2 * 15], 2);
    EXPECT_EQ(out[2 * 95], 0x1FE) << "clicks 2 to 9 together";
}

TEST(VoiceMixer, NothingStartsForZeroGainOrAnEmptySoundAndClearSilencesAll) {
    const auto click = Constant(100, 1000);
    TVoiceMixer mixer;
    mixer.Trigger(Sound(click), 0, 0);
    // A missing pointer and a length of zero are tried separately, as either alone must keep a
    // voice from being taken.
    mixer.Trigger({nullptr, 100}, 0, UnityGain);
    mixer.Trigger({click.data(), 0}, 0, UnityGain);
    EXPECT_EQ(mixer.Busy(), 0);
    mixer.Trigger(Sound(click), 0, UnityGain);
    mixer.Trigger(Sound(click), 50, UnityGain);
    // Voices count as busy from the trigger on, even the one that is to start only at frame 50.
    EXPECT_EQ(mixer.Busy(), 2);
    mixer.Clear();
    // Filled with 7 so that a Render which skips the buffer when no voice is active would be
    // noticed.
    std::vector<int16_t> out(2 * 100, 7);
    mixer.Render(out.data(), 100);
    EXPECT_EQ(out, std::vector<int16_t>(2 * 100, 0));
}

// Percent times percent gives ten-thousandths directly: 80 × 50 = 4000. Each factor is capped
// before multiplying, as 200 × 150 would otherwise be 30000.
TEST(VoiceMixer, GainOfMultipliesMasterAndLevelInPercent) {
    EXPECT_EQ(GainOf(100, 100), UnityGain);
    EXPECT_EQ(GainOf(80, 50), 4000);
    EXPECT_EQ(GainOf(0, 100), 0);
    EXPECT_EQ(GainOf(200, 150), UnityGain) << "percentages above 100 count as 100";
}
