// The audio path's sound from the sequencer through the click track and the mixer: the plain
// metronome byte for byte as the click player renders it today, subdivision clicks on their frames at
// their levels, settings and levels changing at the next beat, tempo changes within a beat, and no
// allocation while rendering.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "AllocationCounter.h"
#include "RhythmGrid.h"
#include "engine/ClickSounds.h"
#include "engine/ClickTrackRenderer.h"
#include "engine/rhythm/PracticeText.h"
#include "engine/rhythm/Tempo.h"

using namespace rhythm;
using rhythmtest::TGridPlayer;

namespace {

struct TFoundClick {
    int64_t Frame;
    int Peak;
};

// Clicks in a track: a click begins at the first sample that is not zero after at least 400 silent
// frames (every voice ends in silence and the clicks here lie further apart).
std::vector<TFoundClick> FindClicks(const std::vector<int16_t>& track) {
    std::vector<TFoundClick> clicks;
    int64_t silent = 400;
    for (std::size_t i = 0; i < track.size() / 2; ++i) {
        const int value = std::abs(int{track[2 * i]});
        if (value == 0) {
            ++silent;
            continue;
        }
        if (silent >= 400)
            clicks.push_back({static_cast<int64_t>(i), 0});
        clicks.back().Peak = std::max(clicks.back().Peak, value);
        silent = 0;
    }
    return clicks;
}

int PeakOf(TVoiceSound sound) {
    int peak = 0;
    for (uint32_t i = 0; i < 2 * sound.Frames; ++i)
        peak = std::max(peak, std::abs(int{sound.Samples[i]}));
    return peak;
}

// True when the track holds `sound` at `frame` scaled by `gain` (the mixer's rounding: half away from
// zero), and nothing else sounds with it.
::testing::AssertionResult HoldsSound(const std::vector<int16_t>& track, int64_t frame, TVoiceSound sound,
                                      uint16_t gain) {
    for (uint32_t i = 0; i < 2 * sound.Frames; ++i) {
        const int32_t product = int32_t{sound.Samples[i]} * gain;
        const int32_t expected = (product + (product < 0 ? -5000 : 5000)) / 10000;
        if (track[2 * frame + i] != expected)
            return ::testing::AssertionFailure() << "sample " << i << " at frame " << frame << ": "
                                                 << track[2 * frame + i] << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
}

class ClickTrack : public ::testing::Test {
protected:
    ClickTrack()
        : high_("ClickHigh", 512), low_("ClickLow", 512),
          bank_({high_.Samples(), 512}, {low_.Samples(), 512}), player_(bank_) {}

    TVoiceSound Sound(TSoundSet set, TVoice voice) const { return bank_.Sound(set, voice); }

    std::vector<int> BeatNumbers() const {
        std::vector<int> numbers;
        for (const auto& beat : player_.Beats)
            numbers.push_back(beat.Plan.Beat);
        return numbers;
    }

    engine::TClickSound high_, low_;
    TSoundBank bank_;
    TGridPlayer player_;
};

} // namespace

class PlainTrack : public ClickTrack, public ::testing::WithParamInterface<std::tuple<uint16_t, uint8_t>> {};

TEST_P(PlainTrack, IsByteForByteWhatTheClickPlayerRendersToday) {
    const auto [bpm, metre] = GetParam();
    const uint64_t frames = 3ull * metre * FramesPerBeatAt(MilliBpm(bpm)) + 1000;
    std::vector<int16_t> today;
    engine::RenderClickTrack({bpm, metre, frames}, [&](const int16_t* samples, std::size_t n) {
        today.insert(today.end(), samples, samples + 2 * n);
        return true;
    });
    player_.Bpm = bpm;
    player_.Metre = metre;
    const auto ours = player_.RenderFrames(frames);
    ASSERT_EQ(ours.size(), today.size());
    EXPECT_TRUE(ours == today);
    EXPECT_EQ(player_.Beats.size(), 3u * metre + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PlainTrack,
                         ::testing::Combine(::testing::Values<uint16_t>(25, 120, 133, 173, 250),
                                            ::testing::Values<uint8_t>(3, 4, 7)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "bpm_" +
                                    std::to_string(std::get<1>(info.param)) + "beats";
                         });

TEST_F(ClickTrack, SixteenthsAt250SoundOnTheirFramesAtTheirLevels) {
    player_.Bpm = 250;
    player_.Metre = 3;
    player_.Config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    player_.Config.Rhythm.Sound = TSoundSet::Wood;
    player_.Config.Rhythm.MasterLevel = 80;
    player_.Config.Rhythm.Levels = {100, 100, 50, 25, 100};
    const auto track = player_.RenderFrames(2 * 3 * 10584, 333);
    const auto clicks = FindClicks(track);
    ASSERT_EQ(clicks.size(), 24u);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t beat = static_cast<int64_t>(i / 4);
        const int64_t expectedFrame = beat * 10584 + static_cast<int64_t>(i % 4) * 2646; // 10584 / 4 exactly
        EXPECT_EQ(clicks[i].Frame, expectedFrame);
        const TVoice voice = i % 4 != 0      ? TVoice::Subdivision
                             : beat % 3 == 0 ? TVoice::Accent
                                             : TVoice::Normal;
        const uint16_t gain = voice == TVoice::Subdivision ? 2000 : voice == TVoice::Normal ? 4000 : 8000;
        EXPECT_TRUE(HoldsSound(track, expectedFrame, Sound(TSoundSet::Wood, voice), gain));
        const double ratio = double(clicks[i].Peak) / PeakOf(Sound(TSoundSet::Wood, voice));
        EXPECT_NEAR(ratio, gain / 10000.0, 0.0001);
    }
}

TEST_F(ClickTrack, TripletsAndSwingAtOddTempiOnTheirFrames) {
    struct {
        TSubdivision subdivision;
        uint16_t bpm;
        std::vector<int64_t> firstBeat; // onsets within the first beat
    } const cases[] = {{TSubdivision::Triplets, 133, {0, 6632, 13263}},
                       {TSubdivision::Triplets, 173, {0, 5098, 10197}},
                       {TSubdivision::Swing, 133, {0, 13926}}}; // swing 70 %
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        TGridPlayer player(bank_);
        player.Bpm = c.bpm;
        player.Config.Rhythm.Subdivision = c.subdivision;
        player.Config.Rhythm.SwingPercent = 70;
        player.Config.Rhythm.Sound = TSoundSet::Tick;
        const int64_t beat = FramesPerBeatAt(MilliBpm(c.bpm));
        const auto clicks = FindClicks(player.RenderFrames(4 * beat));
        ASSERT_EQ(clicks.size(), 4 * c.firstBeat.size());
        for (std::size_t i = 0; i < clicks.size(); ++i)
            EXPECT_EQ(clicks[i].Frame, static_cast<int64_t>(i / c.firstBeat.size()) * beat +
                                           c.firstBeat[i % c.firstBeat.size()])
                << i;
    }
}

TEST_F(ClickTrack, ASettingsChangeWithinABeatWaitsForTheNextBeat) {
    player_.Bpm = 120; // 22050 frames a beat
    const TAccentPattern pattern = rhythmtest::Pattern("A.S.G.N");
    std::vector<int16_t> track(2 * 512 * 200);
    for (int b = 0; b < 200; ++b) {
        if (b == 10) { // within beat 1, before its eighth would fall (11025)
            player_.Config.Rhythm.Subdivision = TSubdivision::Eighths;
            player_.Config.Rhythm.Sound = TSoundSet::Rim;
            player_.Config.Rhythm.Accents.Set(4, pattern);
        }
        player_.Render(track.data() + 2 * 512 * b, 512);
    }
    const auto clicks = FindClicks(track);
    ASSERT_EQ(clicks.size(), 7u);
    EXPECT_EQ(clicks[0].Frame, 1) << "ClickHigh begins with a zero sample";
    EXPECT_TRUE(HoldsSound(track, 0, {high_.Samples(), 512}, UnityGain)) << "beat 1 plays as it began";
    EXPECT_TRUE(std::all_of(track.begin() + 2 * 512, track.begin() + 2 * 22050, [](int16_t s) {
        return s == 0;
    })) << "no eighth within the beat under way";
    // Beat 2 is silent now; beat 3 a group accent with its eighth; beat 4 normal.
    EXPECT_EQ(clicks[1].Frame, 44100);
    EXPECT_TRUE(HoldsSound(track, 44100, Sound(TSoundSet::Rim, TVoice::Group), UnityGain));
    EXPECT_EQ(clicks[2].Frame, 44100 + 11025);
    EXPECT_TRUE(HoldsSound(track, 44100 + 11025, Sound(TSoundSet::Rim, TVoice::Subdivision), 6000));
    EXPECT_EQ(clicks[3].Frame, 66150);
    EXPECT_EQ(clicks[4].Frame, 66150 + 11025);
    EXPECT_EQ(clicks[5].Frame, 88200);
    EXPECT_TRUE(HoldsSound(track, 88200, Sound(TSoundSet::Rim, TVoice::Accent), UnityGain));
    EXPECT_EQ(clicks[6].Frame, 88200 + 11025);
    EXPECT_EQ(BeatNumbers(), (std::vector<int>{1, 2, 3, 4, 1})) << "every beat once, the silent one too";
}

TEST_F(ClickTrack, ALevelChangedWhileAClickSoundsChangesOnlyTheNextClick) {
    player_.Bpm = 120;
    player_.Config.Rhythm.Sound = TSoundSet::Wood; // 1764 frames: rings over four blocks
    std::vector<int16_t> track(2 * 512 * 50);
    for (int b = 0; b < 50; ++b) {
        if (b == 1)
            player_.Config.Rhythm.MasterLevel = 50;
        player_.Render(track.data() + 2 * 512 * b, 512);
    }
    EXPECT_TRUE(HoldsSound(track, 0, Sound(TSoundSet::Wood, TVoice::Accent), UnityGain)) << "no step inside";
    EXPECT_TRUE(HoldsSound(track, 22050, Sound(TSoundSet::Wood, TVoice::Normal), 5000));
}

struct TempoChangeCase {
    const char* what;
    uint16_t from;
    int changeBlock; // the tempo control moves before this block
    uint16_t to;
    std::vector<int64_t> onsets;
    std::string voices; // A accent, N normal, S subdivision, one per onset
};

class TempoChangeInABeat : public ClickTrack, public ::testing::WithParamInterface<TempoChangeCase> {};

TEST_P(TempoChangeInABeat, EachClickSoundsOnceOnTheGridOfTheNewTempo) {
    const TempoChangeCase& c = GetParam();
    player_.Bpm = c.from;
    player_.Config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    player_.Config.Rhythm.Sound = TSoundSet::Tick;
    const int blocks = static_cast<int>(c.onsets.back() / 512 + 2);
    std::vector<int16_t> track(2 * 512 * blocks);
    for (int b = 0; b < blocks; ++b) {
        if (b == c.changeBlock)
            player_.Bpm = c.to;
        player_.Render(track.data() + 2 * 512 * b, 512);
    }
    std::vector<int64_t> onsets;
    for (const auto& click : FindClicks(track))
        onsets.push_back(click.Frame);
    EXPECT_EQ(onsets, c.onsets);
    ASSERT_EQ(c.voices.size(), onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) { // one tick each, never two piled up
        const TVoice voice = c.voices[i] == 'A'   ? TVoice::Accent
                             : c.voices[i] == 'N' ? TVoice::Normal
                                                  : TVoice::Subdivision;
        EXPECT_TRUE(HoldsSound(track, onsets[i], Sound(TSoundSet::Tick, voice),
                               voice == TVoice::Subdivision ? 6000 : UnityGain))
            << "onset " << i;
    }
    std::vector<int> expectedBeats;
    for (std::size_t i = 0; i < player_.Beats.size(); ++i)
        expectedBeats.push_back(static_cast<int>(i % 4) + 1);
    EXPECT_EQ(BeatNumbers(), expectedBeats);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TempoChangeInABeat,
    ::testing::Values(
        // 60 BPM: sixteenths 11025 apart. Seen at 15360: the beat is now 10584 long, its third and
        // fourth sixteenth (5292, 7938) have passed and are left out; the next beat starts the block.
        TempoChangeCase{
            "faster60to250", 60, 30, 250, {0, 11025, 15360, 18006, 20652, 23298, 25944}, "ASNSSSN"},
        // 250 BPM: seen at 1024, the beat is 105840 long: its sixteenths follow the new length.
        TempoChangeCase{"slower250to25", 250, 2, 25, {0, 26460, 52920, 79380, 105840}, "ASSSN"},
        // Seen at 3072, past the second sixteenth at 2646: the third and fourth of a 120 BPM beat lie at
        // 11025 and 16537.5 -> 16538.
        TempoChangeCase{"slower250to120", 250, 6, 120, {0, 2646, 11025, 16538, 22050}, "ASSSN"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ClickTrack, RenderingAllocatesNothing) {
    if (!enginetest::AllocationCountingAvailable())
        GTEST_SKIP() << "the sanitizer brings its own operator new";
    player_.Bpm = 250;
    player_.Metre = 7;
    player_.Config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    player_.Config.Rhythm.Sound = TSoundSet::Wood;
    player_.Config.Routines.CountInBars = 1;
    ASSERT_TRUE(ParseTrainer("200:250:+1/1:ramp", player_.Config.Routines.Trainer));
    player_.Config.Routines.Gap = {3, 1, true, 5};
    player_.Beats.reserve(10000);
    std::vector<int16_t> block(2 * 512);
    enginetest::BeginCountingAllocations();
    for (int b = 0; b < 20000; ++b)
        player_.Render(block.data(), 512);
    EXPECT_EQ(enginetest::EndCountingAllocations(), 0);
    EXPECT_GT(player_.Beats.size(), 800u);
}
