#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/rhythm/ClickTrack.h"
#include "engine/rhythm/PracticeConfig.h"
#include "engine/rhythm/Sequencer.h"

namespace rhythmtest {

// An accent pattern from its text form ("A.N.G.S"); a test fails on a text that does not parse.
inline rhythm::TAccentPattern Pattern(std::string_view text) {
    rhythm::TAccentPattern pattern = rhythm::DefaultPattern();
    uint8_t beats = 0;
    EXPECT_TRUE(rhythm::ParsePattern(text, pattern, beats)) << text;
    return pattern;
}

// The engine's bar counting: the beat after `beat` in a bar of `beats` beats.
inline uint8_t NextBeat(uint8_t beat, uint8_t beats) {
    return beat >= beats ? 1 : static_cast<uint8_t>(beat + 1);
}

struct TPlayedBeat {
    int64_t Start = 0;
    rhythm::TBeatPlan Plan;
};

struct TPlayedClick {
    int64_t At = 0;
    uint8_t Beat = 0;
    rhythm::TVoice Voice = rhythm::TVoice::Normal;
    uint16_t Gain = 0;
};

// Plays the sequencer beat by beat in one unit of time, as an engine path steps through its beats:
// each beat starts where the previous beat's length ends, its clicks lie at their places in that
// length, and the due beat moves on from the plan's beat with the metre as it is then. Settings may be
// changed between beats.
class TBeatRun {
public:
    enum TUnit { Frames, Nanoseconds };

    explicit TBeatRun(TUnit unit = Frames) : unit_(unit) {}

    rhythm::TPracticeConfig Config;
    uint8_t Metre = 4;
    uint16_t Bpm = 120;
    uint8_t Due = 1;
    int64_t Now = 0;
    bool Ended = false;
    rhythm::TRhythmSequencer Sequencer;
    std::vector<TPlayedBeat> Beats;
    std::vector<TPlayedClick> Clicks;

    int64_t Length(const rhythm::TBeatPlan& plan) const {
        return unit_ == Frames ? plan.Frames(Bpm) : plan.Nanoseconds(Bpm);
    }

    // Plays one beat; false once the session has ended.
    bool Step() {
        const rhythm::TBeatPlan plan = Sequencer.Next(Config, {Due, Metre, Bpm});
        if (plan.EndsSession) {
            Ended = true;
            return false;
        }
        Beats.push_back({Now, plan});
        const int64_t length = Length(plan);
        for (uint8_t i = 0; i < plan.ClickCount; ++i) {
            const rhythm::TClick& click = plan.Clicks[i];
            Clicks.push_back({Now + static_cast<int64_t>(click.At.Of(static_cast<uint64_t>(length))),
                              plan.Beat, click.Voice, click.Gain});
        }
        Due = NextBeat(plan.Beat, Metre);
        Now += length;
        return true;
    }

    void Play(int beats) {
        for (int i = 0; i < beats && Step(); ++i) {
        }
    }

    // The clicks of beat `index` (0-based among the beats played).
    std::vector<TPlayedClick> ClicksOf(std::size_t index) const {
        const int64_t from = Beats[index].Start;
        const int64_t to = index + 1 < Beats.size() ? Beats[index + 1].Start : Now;
        std::vector<TPlayedClick> result;
        for (const TPlayedClick& click : Clicks)
            if (click.At >= from && click.At < to)
                result.push_back(click);
        return result;
    }

private:
    TUnit unit_;
};

// Renders the audio path in miniature, block by block, the way the click player drives the click
// track: the first beat at frame 0, each further beat one beat length (at the tempo control's value
// when the block is made) after the previous beat's first frame, or at the block's first frame when
// that has passed. Settings may be changed between blocks.
class TGridPlayer {
public:
    explicit TGridPlayer(const rhythm::TSoundBank& bank) : track_(bank) {}

    rhythm::TPracticeConfig Config;
    uint8_t Metre = 4;
    uint16_t Bpm = 120;
    uint8_t Due = 1;
    bool Ended = false;
    std::vector<TPlayedBeat> Beats;

    void Render(int16_t* out, uint32_t frames) {
        const int64_t blockStart = track_.NextFrame();
        const int64_t blockEnd = blockStart + frames;
        while (!Ended) {
            const int64_t next = track_.InBeat()
                                     ? std::max(track_.BeatStart() + track_.BeatFrames(Bpm), blockStart)
                                     : blockStart;
            if (track_.InBeat() && next >= blockEnd)
                break;
            const rhythm::TBeatPlan plan = sequencer_.Next(Config, {Due, Metre, Bpm});
            if (plan.EndsSession) {
                Ended = true;
                track_.EndBeat();
                break;
            }
            track_.BeginBeat(plan, next, Bpm);
            Beats.push_back({next, plan});
            Due = NextBeat(plan.Beat, Metre);
        }
        track_.Render(out, frames, Bpm);
    }

    // Renders `frames` frames in blocks of `block` frames.
    std::vector<int16_t> RenderFrames(std::size_t frames, uint32_t block = 512) {
        std::vector<int16_t> samples(2 * frames);
        for (std::size_t at = 0; at < frames; at += block)
            Render(samples.data() + 2 * at, static_cast<uint32_t>(std::min<std::size_t>(block, frames - at)));
        return samples;
    }

private:
    rhythm::TClickTrack track_;
    rhythm::TRhythmSequencer sequencer_;
};

} // namespace rhythmtest
