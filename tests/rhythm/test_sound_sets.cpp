// The click sound sets: every voice of every set loads, is a short click that starts at once and ends
// in silence, the classic set is the program's own pair of clicks, and the tick is unpitched. Each
// voice is also rendered through the mixer to <build>/sounds/ for a listen and a measurement with sox.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/ClickSounds.h"
#include "engine/rhythm/SoundSets.h"
#include "engine/rhythm/VoiceMixer.h"
#include "engine/rhythm/Wave.h"

using namespace rhythm;

namespace {

// The count-in voice is left out; in the classic set it has the same samples as the accent, so the
// test for different voices would fail with it.
constexpr std::array<TVoice, 4> DrawnVoices{TVoice::Accent, TVoice::Group, TVoice::Normal,
                                            TVoice::Subdivision};
// Written out by hand: a new sound set gets no test here until it is added to this list.
constexpr std::array<TSoundSet, 5> AllSets{TSoundSet::Classic, TSoundSet::Wood, TSoundSet::Rim,
                                           TSoundSet::Beep, TSoundSet::Tick};

// Two figures that describe a click without listening to it. The centroid is the mean frequency
// weighted by power; the flatness is near 1 when the power is spread evenly and near 0 when a few
// frequencies hold it.
struct TFrequencyContent {
    double Centroid = 0; // Hz
    double Flatness = 0; // geometric over arithmetic mean of the power, 500 Hz .. 15 kHz
};

// Power at each frequency of the left channel (a DFT, zero-padded to 4096 frames).
TFrequencyContent Measure(TVoiceSound sound) {
    // Neighbouring frequencies are 44100 / 4096, about 10.8 Hz, apart. A longer sound would be cut
    // at this length.
    constexpr std::size_t N = 4096;
    std::vector<double> x(N, 0.0);
    // Samples are interleaved, left then right, so the left one of frame i is at 2 * i.
    for (uint32_t i = 0; i < std::min<uint32_t>(sound.Frames, N); ++i)
        x[i] = sound.Samples[2 * i] / 32768.0;
    double weighted = 0, total = 0, logSum = 0, bandSum = 0;
    int bandBins = 0;
    // Leaves out 0 Hz, a constant offset that cannot be heard, and stops below half the rate,
    // because the upper half mirrors the lower for a real signal.
    for (std::size_t k = 1; k < N / 2; ++k) {
        std::complex<double> sum = 0;
        // One turn of the phase per sample. Multiplying by it replaces a sine and cosine for each
        // sample; w advances in the loop header, so skipping a zero sample does not upset the
        // phase.
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * double(k) / N);
        std::complex<double> w = 1;
        for (std::size_t n = 0; n < N; ++n, w *= step)
            if (x[n] != 0)
                sum += x[n] * w;
        const double power = std::norm(sum);
        const double hz = 44100.0 * double(k) / N;
        weighted += hz * power;
        total += power;
        if (hz >= 500 && hz <= 15000) {
            // The small addend keeps the logarithm finite where a frequency has no power.
            logSum += std::log(power + 1e-12);
            bandSum += power;
            ++bandBins;
        }
    }
    // The exponential of the mean logarithm is the geometric mean. The sound needs some power,
    // since both results divide by a sum of it.
    return {weighted / total, std::exp(logSum / bandBins) / (bandSum / bandBins)};
}

// The clicks and the bank are built once and shared by the tests of this fixture, which just read
// them.
class SoundSets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        high_ = new engine::TClickSound("ClickHigh", 512);
        low_ = new engine::TClickSound("ClickLow", 512);
        // The bank is given pointers into the two clicks and returns the same pointers for the
        // classic set, so both have to live as long as it does.
        bank_ = new TSoundBank({high_->Samples(), 512}, {low_->Samples(), 512});
    }
    static void TearDownTestSuite() {
        // Goes first, because it refers to samples owned by the other two.
        delete bank_;
        delete low_;
        delete high_;
    }

    static engine::TClickSound* high_;
    static engine::TClickSound* low_;
    static TSoundBank* bank_;
};

engine::TClickSound* SoundSets::high_ = nullptr;
engine::TClickSound* SoundSets::low_ = nullptr;
TSoundBank* SoundSets::bank_ = nullptr;

} // namespace

// Compares addresses, not contents: the classic voices are the program's own samples in place,
// without a copy.
TEST_F(SoundSets, TheClassicSetIsTheProgramsOwnClicks) {
    const TVoiceSound accent = bank_->Sound(TSoundSet::Classic, TVoice::Accent);
    const TVoiceSound normal = bank_->Sound(TSoundSet::Classic, TVoice::Normal);
    EXPECT_EQ(accent.Samples, high_->Samples());
    EXPECT_EQ(accent.Frames, 512u) << "the first buffer, as the metronome has always played it";
    EXPECT_EQ(normal.Samples, low_->Samples());
    EXPECT_EQ(normal.Frames, 512u);
    EXPECT_EQ(bank_->Sound(TSoundSet::Classic, TVoice::CountIn).Samples, high_->Samples());
}

// Checks length, level, onset and ending of each voice, then that no two voices of a set are
// alike. The upper length of 1800 frames lets a click end before the next one even at the closest
// spacing, 44100 * 60 / 250 / 4 = 2646.
TEST_F(SoundSets, EveryVoiceIsAShortClickThatStartsAtOnceAndEndsInSilence) {
    for (TSoundSet set : AllSets) {
        for (TVoice voice : DrawnVoices) {
            SCOPED_TRACE(std::string(SoundSetKey(set)) + " " + std::string(VoiceKey(voice)));
            const TVoiceSound sound = bank_->Sound(set, voice);
            ASSERT_NE(sound.Samples, nullptr);
            EXPECT_GE(sound.Frames, 100u);
            EXPECT_LE(sound.Frames, 1800u) << "sixteenths at 250 BPM are 2646 frames apart";
            int peak = 0;
            bool channelsAlike = true;
            for (uint32_t i = 0; i < sound.Frames; ++i) {
                peak = std::max(peak, std::abs(int{sound.Samples[2 * i]}));
                channelsAlike = channelsAlike && sound.Samples[2 * i] == sound.Samples[2 * i + 1];
            }
            EXPECT_TRUE(channelsAlike);
            // 19000 / 32768 is 0.58 of full scale.
            EXPECT_GE(peak, 19000) << "at least -4.7 dBFS";
            // Looks at three frames, since a wave may well begin with a zero sample.
            const bool startsAtOnce = sound.Samples[0] != 0 || sound.Samples[2] != 0 || sound.Samples[4] != 0;
            EXPECT_TRUE(startsAtOnce) << "no silence before the onset";
            // These two are the first 512 frames of a program click, so their last sample need not
            // be zero.
            if (!(set == TSoundSet::Classic && (voice == TVoice::Accent || voice == TVoice::Normal))) {
                EXPECT_EQ(sound.Samples[2 * (sound.Frames - 1)], 0) << "faded out, no click at the end";
            }
        }
        // The voices of a set are four different sounds.
        for (std::size_t a = 0; a < DrawnVoices.size(); ++a)
            for (std::size_t b = a + 1; b < DrawnVoices.size(); ++b) {
                const TVoiceSound x = bank_->Sound(set, DrawnVoices[a]),
                                  y = bank_->Sound(set, DrawnVoices[b]);
                // The lengths are compared first, so memcmp runs just when both sounds hold that
                // many bytes. A frame is 4 bytes, two channels of 16 bits.
                EXPECT_FALSE(x.Frames == y.Frames && std::memcmp(x.Samples, y.Samples, 4 * x.Frames) == 0)
                    << SoundSetKey(set) << " voices " << a << " and " << b;
            }
    }
}

// The tick is measured next to the beep, so the flatness limits are seen to separate noise from a
// tone. 221 frames are 5 ms at 44100 Hz, rounded up.
TEST_F(SoundSets, TheTickIsShortAndUnpitchedWhileTheBeepIsATone) {
    for (TVoice voice : DrawnVoices) {
        SCOPED_TRACE(std::string(VoiceKey(voice)));
        const TVoiceSound tick = bank_->Sound(TSoundSet::Tick, voice);
        EXPECT_LE(tick.Frames, 221u) << "5 ms at most";
        const TFrequencyContent tickContent = Measure(tick);
        const TFrequencyContent beepContent = Measure(bank_->Sound(TSoundSet::Beep, voice));
        EXPECT_GT(tickContent.Flatness, 0.3) << "power spread over the band, no tone";
        EXPECT_LT(beepContent.Flatness, 0.05) << "one tone";
        EXPECT_GT(tickContent.Centroid, 3000) << "in the presence range, not a thud";
        EXPECT_LT(tickContent.Centroid, 9000) << "not a hiss";
    }
}

// The centroid serves as the measure of pitch. The group voice has to lie between the other two,
// so that the three ranks can be told apart by ear.
TEST_F(SoundSets, InThePitchedSetsTheAccentSoundsHigherThanTheNormalClick) {
    for (TSoundSet set : {TSoundSet::Classic, TSoundSet::Wood, TSoundSet::Beep}) {
        SCOPED_TRACE(std::string(SoundSetKey(set)));
        const double accent = Measure(bank_->Sound(set, TVoice::Accent)).Centroid;
        const double group = Measure(bank_->Sound(set, TVoice::Group)).Centroid;
        const double normal = Measure(bank_->Sound(set, TVoice::Normal)).Centroid;
        EXPECT_GT(accent, group);
        EXPECT_GT(group, normal);
    }
}

// At offset 0 and unity gain the mixer must return the samples bit for bit; a rounding error in
// the gain would show here. The rendered buffer is then saved as it is.
TEST_F(SoundSets, EachVoiceRenderedThroughTheMixerIsItsSampleData) {
    const std::filesystem::path dir = RHYTHM_SOUNDS_DIR;
    std::filesystem::create_directories(dir);
    for (TSoundSet set : AllSets) {
        for (TVoice voice : DrawnVoices) {
            SCOPED_TRACE(std::string(SoundSetKey(set)) + " " + std::string(VoiceKey(voice)));
            const TVoiceSound sound = bank_->Sound(set, voice);
            const uint32_t frames = 2048;
            // 2048 frames are longer than the 1800 allowed for a voice, so there is a tail in
            // which the mixer must leave silence.
            std::vector<int16_t> out(2 * frames);
            TVoiceMixer mixer;
            mixer.Trigger(sound, 0, UnityGain);
            mixer.Render(out.data(), frames);
            EXPECT_EQ(std::memcmp(out.data(), sound.Samples, 4 * sound.Frames), 0);
            EXPECT_TRUE(
                std::all_of(out.begin() + 2 * sound.Frames, out.end(), [](int16_t s) { return s == 0; }));
            const auto header = CanonicalWaveHeader(frames);
            std::ofstream file(
                dir / (std::string(SoundSetKey(set)) + "-" + std::string(VoiceKey(voice)) + ".wav"),
                std::ios::binary);
            // Header and samples are written as they lie in memory. A wave file is little-endian,
            // so this holds on a machine with that byte order.
            file.write(reinterpret_cast<const char*>(header.data()), header.size());
            file.write(reinterpret_cast<const char*>(out.data()), 4 * frames);
            ASSERT_TRUE(file.good());
        }
    }
}

TEST(SoundSetText, KeysParseAndEverySetHasACaption) {
    for (TSoundSet set : AllSets) {
        // The return value is checked as well as the result, since a set equal to this initial
        // value would pass the comparison without being written.
        TSoundSet parsed{};
        EXPECT_TRUE(ParseSoundSet(SoundSetKey(set), parsed));
        EXPECT_EQ(parsed, set);
        EXPECT_FALSE(SoundSetCaption(set).empty());
    }
    // Neither text below names Rim, so finding it afterwards shows that a refused key leaves the
    // variable alone.
    TSoundSet untouched = TSoundSet::Rim;
    EXPECT_FALSE(ParseSoundSet("Wood", untouched)) << "keys are lower case";
    EXPECT_FALSE(ParseSoundSet("", untouched));
    EXPECT_EQ(untouched, TSoundSet::Rim);
}

// Builds a small good file, then spoils one header byte at a time and expects a refusal for each.
TEST(Wave, AHeaderOfOursPassesTheCheckAndAForeignOneDoesNot) {
    const auto header = CanonicalWaveHeader(3);
    std::vector<uint8_t> file(header.begin(), header.end());
    // Three frames of 4 bytes are the 12 bytes the header announces, and the check returns that
    // size.
    file.resize(file.size() + 12, 0);
    EXPECT_EQ(CheckCanonicalWave(file, "ours"), 12u);
    // Offsets in the standard 44-byte wave header: the RIFF mark, the channel count, the low byte
    // of the sample rate, the bits per sample, the format code and the data size, which says 13
    // where 12 bytes follow.
    struct {
        std::size_t at;
        uint8_t value;
    } const breaks[] = {{0, 'X'}, {22, 1}, {24, 0x80}, {34, 8}, {20, 3}, {40, 13}};
    for (const auto& b : breaks) {
        // A new copy for each byte, so that a refusal is due to that byte alone.
        auto broken = file;
        broken[b.at] = b.value;
        EXPECT_THROW(CheckCanonicalWave(broken, "broken"), std::exception) << "byte " << b.at;
    }
    // 43 bytes are one short of a header, so the check must refuse before it reads the fields.
    EXPECT_THROW(CheckCanonicalWave(std::vector<uint8_t>(43, 0), "short"), std::exception);
    EXPECT_THROW(LoadWaveResource("NoSuchSound"), std::exception);
}
