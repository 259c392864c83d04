// The practice configuration played by the program's two engine paths: the stream callback (audio)
// and the metronome thread's timer path (MIDI, PC speaker). Every expected track is built here from
// the rules alone: a beat one beat length after the previous one, click k of n at
// round(k · length / n), a new bar's first beat one length of the new bar's tempo after the old
// bar's last, each voice's samples scaled by master volume × level.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "RhythmGrid.h"
#include "engine/ClickTrackRenderer.h"
#include "engine/Practice.h"
#include "engine/rhythm/PracticeText.h"
#include "engine/rhythm/Rounding.h"
#include "engine/rhythm/Tempo.h"

using namespace engine;
using namespace rhythm;
using platform::TMonotonicTime;

namespace {

struct TExpectedClick {
    int64_t Frame;
    TVoice Voice;
    uint16_t Gain;
};

// One beat as the test expects it: where it starts, its number, and what sounds in it.
struct TExpectedBeat {
    int64_t Start;
    int Number;
    std::vector<TExpectedClick> Clicks;
};

TVoice VoiceOfLetter(char letter) {
    return letter == 'A' ? TVoice::Accent : letter == 'G' ? TVoice::Group : TVoice::Normal;
}

// The clicks per beat of a subdivision, and where the swung eighth falls.
std::vector<int64_t> Offsets(TSubdivision subdivision, uint8_t swing, int64_t length) {
    switch (subdivision) {
    case TSubdivision::None:
        return {0};
    case TSubdivision::Swing:
        return {0, RoundHalfEven(length * swing, int64_t{100})};
    default:
        break;
    }
    const int64_t n = subdivision == TSubdivision::Eighths    ? 2
                      : subdivision == TSubdivision::Triplets ? 3
                                                              : 4;
    std::vector<int64_t> offsets;
    for (int64_t k = 0; k < n; ++k)
        offsets.push_back(RoundHalfEven(k * length, n));
    return offsets;
}

// A beat of the plain bar under `config` (no routine): the pattern letter's voice on the beat, the
// subdivision's clicks after it, nothing for a silent beat.
TExpectedBeat PlainBeat(const TPracticeConfig& config, uint8_t metre, int64_t start, int64_t length,
                        int number) {
    const std::string letters = FormatPattern(config.Rhythm.Accents.For(metre), metre);
    const char letter = letters[2 * (number - 1)];
    TExpectedBeat beat{start, number, {}};
    if (letter == 'S')
        return beat;
    const auto& r = config.Rhythm;
    const std::vector<int64_t> offsets = Offsets(r.Subdivision, r.SwingPercent, length);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const TVoice voice = k == 0 ? VoiceOfLetter(letter) : TVoice::Subdivision;
        beat.Clicks.push_back({start + offsets[k], voice, GainOf(r.MasterLevel, r.Level(voice))});
    }
    return beat;
}

// The tempo of bar `bar` of a trainer from 100 to 108 by +4 every bar.
uint16_t TrainerBpm(int bar) {
    return static_cast<uint16_t>(100 + 4 * std::min(bar, 2));
}

// Walks the beats of that trainer up to its end (Stop at the goal): `visit(start, length, beat)` for
// each, the length in the unit `lengthOf` gives for a tempo in thousandths of a BPM. The bar's last
// beat lasts until the next bar's first: the next bar's length. Returns the messages the window gets
// and sets `end` to where the session ends.
template <typename LengthOf, typename Visit>
std::vector<std::pair<uint32_t, int>> WalkTrainer(LengthOf lengthOf, Visit visit, int64_t& end) {
    std::vector<std::pair<uint32_t, int>> messages;
    end = 0;
    for (int bar = 0; bar < 3; ++bar) {
        messages.emplace_back(WM_PRACTICE_TEMPO, TrainerBpm(bar));
        for (int beat = 1; beat <= 4; ++beat) {
            const int64_t length = lengthOf(MilliBpm(TrainerBpm(beat < 4 ? bar : bar + 1)));
            visit(end, length, beat);
            messages.emplace_back(WM_BEAT, beat);
            end += length;
        }
    }
    messages.emplace_back(WM_PRACTICE_ENDED, 0);
    return messages;
}

class PracticeAudio : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Practice.Publish({});
        bank_ = std::make_unique<TSoundBank>(TVoiceSound{thread_->ClickHighSound().Samples(), 512},
                                             TVoiceSound{thread_->ClickLowSound().Samples(), 512});
    }
    void TearDown() override {
        Practice.Publish({});
        EngineFixture::TearDown();
    }

    // The track the expected beats make: each voice's samples scaled as the mixer scales them (halves
    // away from zero), silence elsewhere. The clicks here never overlap.
    std::vector<int16_t> ExpectedTrack(const std::vector<TExpectedBeat>& beats, TSoundSet set,
                                       std::size_t frames) const {
        std::vector<int16_t> track(2 * frames, 0);
        for (const TExpectedBeat& beat : beats)
            for (const TExpectedClick& click : beat.Clicks) {
                const TVoiceSound sound = bank_->Sound(set, click.Voice);
                for (std::size_t i = 0;
                     i < 2 * sound.Frames && 2 * static_cast<std::size_t>(click.Frame) + i < track.size();
                     ++i) {
                    const int32_t product = int32_t{sound.Samples[i]} * click.Gain;
                    track[2 * click.Frame + i] =
                        static_cast<int16_t>((product + (product < 0 ? -5000 : 5000)) / 10000);
                }
            }
        return track;
    }

    // Buffers that hold the first `frames` frames and the message of the beat starting at `lastBeat`,
    // but not the message of a beat starting at `frames` or later.
    static std::size_t BuffersFor(int64_t frames, int64_t lastBeat) {
        return static_cast<std::size_t>((std::max(frames, lastBeat + MaxBeatMessageDelay + 1) + 511) / 512);
    }

    std::vector<int16_t> Play(std::size_t buffers) {
        std::vector<int16_t> track;
        for (std::size_t b = 0; b < buffers; ++b) {
            const auto buffer = Callback();
            track.insert(track.end(), buffer.begin(), buffer.end());
        }
        return track;
    }

    // The first frame at which two tracks differ, or their size when none does.
    static std::size_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i / 2;
    }

    void ExpectMessagesOnTheirBuffers(const std::vector<TExpectedBeat>& beats) {
        std::vector<int> numbers;
        std::vector<uint64_t> buffers;
        for (const TExpectedBeat& beat : beats) {
            numbers.push_back(beat.Number);
            buffers.push_back(static_cast<uint64_t>(beat.Start + MaxBeatMessageDelay) / 512);
        }
        EXPECT_EQ(window_.Beats, numbers) << "one message per beat, silent beats included";
        EXPECT_EQ(messageBuffers_, buffers);
    }

    std::unique_ptr<TSoundBank> bank_;
};

struct TBarCase {
    const char* what;
    uint16_t bpm;
    uint8_t metre;
    TSubdivision subdivision;
    const char* accents; // "" keeps the default pattern
    const char* grouping;
    TSoundSet sound;
    uint8_t master;
    uint8_t swing;
};

void PrintTo(const TBarCase& c, std::ostream* os) {
    *os << c.what;
}

class PracticeBarTable : public PracticeAudio, public ::testing::WithParamInterface<TBarCase> {};

} // namespace

// The default configuration is the plain metronome sample for sample: its clicks are the first 512
// frames of ClickHigh and ClickLow and nothing else sounds.
TEST_P(PracticeBarTable, EveryFrameAndBeatMessageFollowsTheRules) {
    const TBarCase& c = GetParam();
    TPracticeConfig config;
    config.Rhythm.Subdivision = c.subdivision;
    config.Rhythm.Sound = c.sound;
    config.Rhythm.MasterLevel = c.master;
    config.Rhythm.SwingPercent = c.swing;
    if (*c.accents)
        config.Rhythm.Accents.Set(c.metre, rhythmtest::Pattern(c.accents));
    if (*c.grouping)
        config.Rhythm.Accents.Set(
            c.metre, WithGrouping(config.Rhythm.Accents.For(c.metre), *ParseGrouping(c.grouping)));
    Practice.Publish(config);
    Start(c.bpm, c.metre);

    const int64_t length = FramesPerBeatAt(MilliBpm(c.bpm));
    const int beatCount = 2 * c.metre + 1;
    std::vector<TExpectedBeat> beats;
    for (int k = 0; k < beatCount; ++k)
        beats.push_back(PlainBeat(config, c.metre, k * length, length, k % c.metre + 1));
    // The beat after the last expected one may start within the track: it is left out of the comparison.
    const std::size_t compared = static_cast<std::size_t>(beatCount * length);
    const auto track = Play(BuffersFor(beatCount * length, beats.back().Start));
    const auto expected = ExpectedTrack(beats, c.sound, compared);
    const std::vector<int16_t> played(track.begin(), track.begin() + 2 * compared);
    EXPECT_EQ(FirstDifference(played, expected), compared);
    ExpectMessagesOnTheirBuffers(beats);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PracticeBarTable,
    ::testing::Values(
        TBarCase{"defaultIsThePlainClick120", 120, 4, TSubdivision::None, "", "", TSoundSet::Classic, 100,
                 60},
        TBarCase{"defaultIsThePlainClick25", 25, 3, TSubdivision::None, "", "", TSoundSet::Classic, 100, 60},
        TBarCase{"defaultIsThePlainClick250", 250, 7, TSubdivision::None, "", "", TSoundSet::Classic, 100,
                 60},
        TBarCase{"eighths25", 25, 3, TSubdivision::Eighths, "", "", TSoundSet::Classic, 100, 60},
        TBarCase{"sixteenthsWoodAccents250", 250, 4, TSubdivision::Sixteenths, "A.N.G.S", "", TSoundSet::Wood,
                 80, 60},
        TBarCase{"tripletsTickGrouped133", 133, 7, TSubdivision::Triplets, "", "2+2+3", TSoundSet::Tick, 100,
                 60},
        TBarCase{"silentBeatRim173", 173, 5, TSubdivision::None, "A.S.N.G.N", "", TSoundSet::Rim, 50, 60},
        TBarCase{"swingBeep97", 97, 4, TSubdivision::Swing, "", "", TSoundSet::Beep, 100, 67}),
    [](const auto& info) { return std::string(info.param.what); });

// A trainer from 100 to 108 BPM by +4 every bar in 4/4, ending at the goal: each bar at its tempo, a
// new bar's first beat one new length after the old bar's last; the window hears each new tempo with
// the bar's first beat message, and the end once, after the goal's bar.
TEST_F(PracticeAudio, TrainerStepsAtBarLinesAndEndsTheSession) {
    TPracticeConfig config;
    ASSERT_TRUE(ParseTrainer("100:108:+4/1:stop", config.Routines.Trainer));
    Practice.Publish(config);
    Set(CurrentBeat, 3); // a session of the routines begins at beat 1 wherever the bar stood
    Start(60, 4);        // the tempo control plays no part while the trainer sets the tempo

    std::vector<TExpectedBeat> beats;
    int64_t start = 0;
    const auto messages = WalkTrainer(
        FramesPerBeatAt,
        [&](int64_t at, int64_t length, int beat) {
            beats.push_back(PlainBeat(config, 4, at, length, beat));
        },
        start);
    const auto track = Play(static_cast<std::size_t>(start / 512 + 60));
    const auto expected = ExpectedTrack(beats, TSoundSet::Classic, track.size() / 2);
    EXPECT_EQ(FirstDifference(track, expected), track.size() / 2) << "nothing sounds after the end";
    EXPECT_EQ(window_.Messages, messages);
    EXPECT_EQ(start, 3 * 26460 + 4 * 25442 + 5 * 24500);
}

// One bar of count-in at the count-in voice, then bars played and silent by turns (1:1); the silent
// bar's beats post their messages all the same.
TEST_F(PracticeAudio, CountInThenSilentBarsKeepEveryBeatMessage) {
    TPracticeConfig config;
    config.Routines.CountInBars = 1;
    config.Routines.Gap = {1, 1, false, 1};
    config.Rhythm.Levels[static_cast<std::size_t>(TVoice::CountIn)] = 70;
    Practice.Publish(config);
    Start(250, 3);
    const int64_t length = 10584;
    std::vector<TExpectedBeat> beats;
    for (int k = 0; k < 12; ++k) {
        const int bar = k / 3; // 0 the count-in, 2 the silent bar
        TExpectedBeat beat = PlainBeat(config, 3, k * length, length, k % 3 + 1);
        if (bar == 0)
            beat.Clicks = {{k * length, TVoice::CountIn, GainOf(100, 70)}};
        else if (bar == 2)
            beat.Clicks.clear();
        beats.push_back(beat);
    }
    const std::size_t compared = static_cast<std::size_t>(12 * length);
    const auto track = Play(BuffersFor(12 * length, beats.back().Start));
    const auto expected = ExpectedTrack(beats, TSoundSet::Classic, compared);
    EXPECT_EQ(FirstDifference(std::vector<int16_t>(track.begin(), track.begin() + 2 * compared), expected),
              compared);
    ExpectMessagesOnTheirBuffers(beats);
}

// A new configuration published within a beat changes nothing of that beat: the next beat plays it,
// and every beat posts its one message.
TEST_F(PracticeAudio, AChangeWhileRunningTakesEffectAtTheNextBeat) {
    Start(120, 4);
    TPracticeConfig changed;
    changed.Rhythm.Subdivision = TSubdivision::Eighths;
    changed.Rhythm.Sound = TSoundSet::Wood;
    changed.Rhythm.Accents.Set(4, rhythmtest::Pattern("A.S.N.N"));
    const int64_t length = 22050;
    std::vector<int16_t> track;
    for (std::size_t b = 0; b < BuffersFor(5 * length, 4 * length); ++b) {
        if (b == 10) // beat 1 under way, before its eighth would fall
            Practice.Publish(changed);
        const auto buffer = Callback();
        track.insert(track.end(), buffer.begin(), buffer.end());
    }
    std::vector<TExpectedBeat> beats{PlainBeat({}, 4, 0, length, 1)};
    for (int k = 1; k < 5; ++k)
        beats.push_back(PlainBeat(changed, 4, k * length, length, k % 4 + 1));
    // Beat 1 sounds the classic accent; the wood set plays from beat 2 on.
    auto expected = ExpectedTrack({beats[0]}, TSoundSet::Classic, 5 * length);
    const auto wood = ExpectedTrack({beats.begin() + 1, beats.end()}, TSoundSet::Wood, 5 * length);
    for (std::size_t i = 2 * length; i < expected.size(); ++i)
        expected[i] = wood[i];
    EXPECT_EQ(FirstDifference(std::vector<int16_t>(track.begin(), track.begin() + 2 * 5 * length), expected),
              std::size_t(5 * length));
    ExpectMessagesOnTheirBuffers(beats);
}

TEST_F(PracticeAudio, NoAllocationWithSixteenthsAt250AndEveryRoutine) {
    if (!enginetest::AllocationCountingAvailable())
        GTEST_SKIP() << "ThreadSanitizer replaces operator new; counted in the other builds";
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    config.Rhythm.Sound = TSoundSet::Wood;
    config.Rhythm.Accents.Set(7, rhythmtest::Pattern("A.N.G.N.G.N.S"));
    config.Routines.CountInBars = 1;
    ASSERT_TRUE(ParseTrainer("240:250:+1/1:ramp", config.Routines.Trainer));
    config.Routines.Gap = {3, 1, true, 7};
    Practice.Publish(config);
    Start(250, 7);
    std::vector<int16_t> buffer(2 * 4096);
    Callback(); // first touch of everything the callback uses
    enginetest::BeginCountingAllocations();
    const unsigned long sizes[] = {512, 940, 7, 4096, 513};
    for (int i = 0; i < 10000; ++i) {
        if (i % 2000 == 1000)
            Practice.Publish(config); // a publication while running, taken at the next beat
        AudioStreamCallback(nullptr, buffer.data(), sizes[i % 5], nullptr, 0, nullptr);
    }
    EXPECT_EQ(enginetest::EndCountingAllocations(), 0);
    EXPECT_GT(pump_.DeliverPostedMessages(), 100u) << "beat messages were posted meanwhile";
}

// The export renders what the live callback plays with the same configuration, sample for sample.
TEST_F(PracticeAudio, TheExportRendersWhatTheLiveClickPlays) {
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Triplets;
    config.Rhythm.Sound = TSoundSet::Rim;
    config.Rhythm.MasterLevel = 90;
    config.Rhythm.Levels = {100, 80, 70, 40, 60};
    config.Rhythm.Accents.Set(7, rhythmtest::Pattern("A.N.G.N.S.G.N"));
    config.Routines.CountInBars = 2;
    ASSERT_TRUE(ParseTrainer("160:190:+10/2:stop", config.Routines.Trainer));
    config.Routines.Gap = {2, 1, true, 11};
    Practice.Publish(config);
    Start(120, 7);
    const std::size_t buffers = 2400; // past the trainer's end
    const auto live = Play(buffers);
    std::vector<int16_t> rendered;
    ASSERT_TRUE(RenderClickTrack({120, 7, buffers * 512, config}, [&](const int16_t* samples, std::size_t n) {
        rendered.insert(rendered.end(), samples, samples + 2 * n);
        return true;
    }));
    ASSERT_EQ(rendered.size(), live.size());
    EXPECT_EQ(FirstDifference(live, rendered), buffers * 512);
    EXPECT_GT(std::count_if(window_.Messages.begin(), window_.Messages.end(),
                            [](const auto& m) { return m.first == WM_PRACTICE_TEMPO; }),
              3);
    EXPECT_EQ(window_.Messages.back(), (std::pair<uint32_t, int>{WM_PRACTICE_ENDED, 0}));
}

// --bars counts the bars after the count-in at each bar's own tempo.
TEST(ClickTrackBars, CountEachBarAtItsTempoAfterTheCountIn) {
    TPracticeConfig config;
    EXPECT_EQ(ClickTrackBarFrames({120, 4, 0, config}, 3), 3u * 4 * 22050);
    config.Routines.CountInBars = 1;
    ASSERT_TRUE(ParseTrainer("100:108:+4/1", config.Routines.Trainer));
    // Count-in at the start tempo, then 100, 104, 108, and the goal held; a bar's last beat lasts as
    // long as the next bar's beats.
    const uint64_t a = 26460, b = 25442, c = 24500;
    EXPECT_EQ(ClickTrackBarFrames({60, 4, 0, config}, 4), 4 * a + (3 * a + b) + (3 * b + c) + 4 * c + 4 * c);
    config.Routines.Trainer.AtGoal = TTrainerEnd::Stop;
    EXPECT_EQ(ClickTrackBarFrames({60, 4, 0, config}, 10), 4 * a + (3 * a + b) + (3 * b + c) + 4 * c)
        << "the session ends after the goal's bar";
}

namespace {

// The timer path's clicks as the sink receives them, with their due times.
class VoiceSink : public TTimerClickSink {
public:
    struct TClickAt {
        int64_t AtNs;
        TVoice Voice;
        uint32_t Hz;
        uint32_t Ms;
        bool operator==(const TClickAt&) const = default;
    };
    void MidiClick(const TMidiBeatClick& click) override {
        Clicks.push_back({Now, click.Voice, 0, 0});
        SubNotes.push_back(click.SubNote);
    }
    void SpeakerTone(uint32_t hz, uint32_t ms, TMonotonicTime due) override {
        Clicks.push_back({(due - Origin).count(), TVoice::Normal, hz, ms});
    }
    TMonotonicTime Origin{};
    int64_t Now = 0;
    std::vector<TClickAt> Clicks;
    std::vector<uint8_t> SubNotes;
};

class PracticeTimer : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Practice.Publish({});
        sink_.Origin = T0;
        thread_->SetTimerClickSink(&sink_);
    }
    void TearDown() override {
        Practice.Publish({});
        EngineFixture::TearDown();
    }

    // The metronome thread's passes, each at the time the previous one asked for (an injected clock).
    void RunUntil(TMonotonicTime end) {
        TMonotonicTime t = T0;
        while (t <= end) {
            sink_.Now = (t - T0).count();
            const TMonotonicTime due = thread_->RunTimerPath(t);
            if (due == TMonotonicTime::max())
                break;
            t = due;
        }
        pump_.DeliverPostedMessages();
    }

    VoiceSink sink_;
};

} // namespace

// MIDI: eighths under a trainer from 100 to 108 by +4 a bar in 4/4, ending at the goal. Every click
// at its nanosecond, the voices accent / subdivision / normal, the tempo messages with the bars' first
// beats and the end after the goal's bar.
TEST_F(PracticeTimer, MidiTrainerWithEighthsOnTheirNanoseconds) {
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Eighths;
    config.Rhythm.MidiSubNote = 42;
    ASSERT_TRUE(ParseTrainer("100:108:+4/1:stop", config.Routines.Trainer));
    Practice.Publish(config);
    Set(ClickDevice, cdMidi);
    Start(200, 4);
    RunUntil(T0 + std::chrono::seconds(20));

    std::vector<VoiceSink::TClickAt> expected;
    int64_t end = 0;
    const auto messages = WalkTrainer(
        NanosecondsPerBeatAt,
        [&](int64_t at, int64_t length, int beat) {
            expected.push_back({at, beat == 1 ? TVoice::Accent : TVoice::Normal, 0, 0});
            expected.push_back({at + RoundHalfEven(length, int64_t{2}), TVoice::Subdivision, 0, 0});
        },
        end);
    EXPECT_EQ(sink_.Clicks, expected);
    EXPECT_EQ(window_.Messages, messages);
    EXPECT_TRUE(std::all_of(sink_.SubNotes.begin(), sink_.SubNotes.end(), [](uint8_t n) { return n == 42; }));
}

// PC speaker: 2 bars played, 1 silent, in 3/4 at 133 BPM with a group accent on beat 3 and sixteenths:
// accent 2999 Hz, group 2600 Hz, normal 2223 Hz for 3 ms, subdivisions 1760 Hz for 2 ms; the silent
// bar sounds nothing and posts its three beat messages.
TEST_F(PracticeTimer, SpeakerSilentBarsAndVoiceTones) {
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Sixteenths;
    config.Rhythm.Accents.Set(3, rhythmtest::Pattern("A.N.G"));
    config.Routines.Gap = {2, 1, false, 1};
    Practice.Publish(config);
    Set(ClickDevice, cdPcSpeaker);
    Start(133, 3);
    const int64_t length = NanosecondsPerBeatAt(MilliBpm(133));
    RunUntil(T0 + std::chrono::nanoseconds(12 * length - 1));

    std::vector<VoiceSink::TClickAt> expected;
    for (int k = 0; k < 12; ++k) {
        if (k / 3 == 2)
            continue; // the silent bar
        const uint32_t hz = k % 3 == 0 ? 2999 : k % 3 == 1 ? 2223 : 2600;
        for (int64_t j = 0; j < 4; ++j)
            expected.push_back({k * length + RoundHalfEven(j * length, int64_t{4}), TVoice::Normal,
                                j == 0 ? hz : 1760, j == 0 ? 3u : 2u});
    }
    EXPECT_EQ(sink_.Clicks, expected);
    std::vector<int> beats;
    for (int k = 0; k < 12; ++k)
        beats.push_back(k % 3 + 1);
    EXPECT_EQ(window_.Beats, beats);
}
