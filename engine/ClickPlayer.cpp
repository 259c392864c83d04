/*
 * Plays the metronome's clicks on the audio path, one buffer per call of Process, and posts the
 * beat messages when the sound is due to be heard rather than when it is rendered. Process reads
 * the shared state, BeginBeats places the beats that start in this buffer on the frame grid, the
 * track renders, and PostDueMessages sends what has fallen due. A ring of pending beats links the
 * two halves, because messageDelay can carry a message past the buffer that holds its click.
 */
#include "ClickPlayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Practice.h"
#include "engine/rhythm/Tempo.h"

namespace engine {

namespace {

int64_t Nanoseconds(platform::TMonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int64_t FramesToNanoseconds(int64_t frames) {
    return frames * 1000000000 / EngineSampleRate;
}

uint32_t PlainBeatFrames(uint16_t bpm) {
    return rhythm::FramesPerBeatAt(rhythm::MilliBpm(bpm));
}

// The engine's classic clicks sound their first buffer only.
rhythm::TVoiceSound FirstBuffer(const TClickSound& sound) {
    return {sound.Samples(), EngineFramesPerBuffer};
}

} // namespace

uint32_t FramesPerBeat(uint32_t tempo, uint16_t sampleRate) {
    const double frames = std::nearbyint(static_cast<double>(uint32_t{sampleRate} * 60u) / tempo);
    // The negated test also catches NaN: tempo 0 divides to infinity, or to NaN when the sample
    // rate is 0 too, and both throw instead of reaching the cast.
    if (!(frames < 4294967296.0))
        throw std::range_error("Range check error");
    return static_cast<uint32_t>(frames);
}

TClickPlayer::TClickPlayer(TMetronomeState& state, const TClickSound& high, const TClickSound& low,
                           rhythm::TPracticeExchange& practice)
    : state_(state), practice_(practice), bank_(FirstBuffer(high), FirstBuffer(low)), track_(bank_) {}

int64_t TClickPlayer::FirstBeat(uint32_t framesPerBeat, uint32_t messageDelay,
                                platform::TMonotonicTime now) const {
    const int64_t bufferStart = track_.NextFrame();
    // Taking over from the timer path: where its last beat lies on this grid. The first frame of
    // this buffer is heard `messageDelay` frames from now.
    const int64_t timerBeat = state_.LastTimerBeatNs.load(std::memory_order_relaxed);
    // Zero stands for no timer beat, and the first click then starts with this buffer. Otherwise,
    // with 22050 frames per beat and a timer beat 1000 frames ago, the first click comes 21050
    // frames after the buffer's start. A timer beat a full interval old or older is ignored.
    if (timerBeat != 0) {
        const int64_t heardAt = Nanoseconds(now) + FramesToNanoseconds(messageDelay);
        const int64_t framesAgo = (heardAt - timerBeat) * EngineSampleRate / 1000000000;
        if (framesAgo >= 0 && framesAgo < framesPerBeat)
            return bufferStart - framesAgo + framesPerBeat;
    }
    return bufferStart;
}

uint8_t TClickPlayer::DueBeat() const {
    if (pendingCount_ == 0)
        return state_.CurrentBeat.load(std::memory_order_relaxed);
    // With messages still queued, CurrentBeat lags behind what has been rendered, so the count
    // goes on from the newest queued beat.
    return state_.NextBeat(pending_[(pendingFirst_ + pendingCount_ - 1) % RingSize].beat);
}

void TClickPlayer::BeginBeats(uint16_t bpm, uint32_t messageDelay, platform::TMonotonicTime now) {
    const int64_t bufferStart = track_.NextFrame();
    while (!ended_) {
        // Within a beat the next one follows from the track; before the first it is one beat after
        // gridOrigin_. A faster tempo can move that point into frames already rendered, so it is
        // held at the buffer's start.
        const int64_t next = std::max(inBeat_ ? track_.BeatStart() + track_.BeatFrames(bpm)
                                              : gridOrigin_ + PlainBeatFrames(bpm),
                                      bufferStart);
        // A beat beyond this buffer is left for a later call, which works it out again with the
        // tempo of that moment. The loop allows several beats in one buffer.
        if (next >= bufferStart + EngineFramesPerBuffer)
            return;
        const uint8_t due = DueBeat();
        const rhythm::TBeatPlan plan =
            sequencer_.Next(practice_.Take(rhythm::TPracticeExchange::rdAudio),
                            {due, state_.BeatsPerBar.load(std::memory_order_relaxed), bpm});
        if (plan.EndsSession) {
            // Stays set until clicking restarts, so later buffers begin no beats; the end itself
            // is queued and announced in step with the sound.
            ended_ = true;
            inBeat_ = false;
            track_.EndBeat();
            Push({next + messageDelay, plan.Beat, false, true, 0});
            return;
        }
        // A session of the routines begins at beat 1 wherever the bar stood; the bar counts from there.
        if (plan.Beat != due && pendingCount_ == 0)
            state_.CurrentBeat.store(plan.Beat, std::memory_order_relaxed);
        track_.BeginBeat(plan, next, bpm);
        inBeat_ = true;
        // The frame includes messageDelay so that the message matches the moment of hearing; a
        // tempo of 0 means no change to report.
        Push({next + messageDelay, plan.Beat, plan.PostsMessage, false,
              static_cast<uint16_t>(plan.TempoChanged ? plan.Bpm : 0)});
        const int64_t onset = next - bufferStart;
        state_.LastAudioBeatNs.store(Nanoseconds(now) + FramesToNanoseconds(onset + messageDelay),
                                     std::memory_order_relaxed);
    }
}

// The tempo message goes out before its beat and the end of the session last. Without a window
// those two are dropped, but PostBeatAndAdvance is still called.
void TClickPlayer::Post(const TPendingBeat& pending) {
    platform::TMessageTarget* window = state_.BeatWindow.load(std::memory_order_acquire);
    if (pending.newTempo != 0 && window)
        platform::PostMessage(window, WM_PRACTICE_TEMPO, pending.newTempo, 0);
    if (pending.postsBeat)
        state_.PostBeatAndAdvance(pending.beat);
    if (pending.endsSession && window)
        platform::PostMessage(window, WM_PRACTICE_ENDED, 0, 0);
}

void TClickPlayer::Push(TPendingBeat pending) {
    if (pendingCount_ == RingSize) { // cannot happen up to 250 BPM; never lose a beat all the same
        Post(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % RingSize;
        --pendingCount_;
    }
    pending_[(pendingFirst_ + pendingCount_) % RingSize] = pending;
    ++pendingCount_;
}

void TClickPlayer::PostDueMessages(int64_t bufferEnd) {
    // Stops at the first entry that is not yet due, which relies on the ring being in frame order.
    while (pendingCount_ > 0 && pending_[pendingFirst_].frame < bufferEnd) {
        Post(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % RingSize;
        --pendingCount_;
    }
}

void TClickPlayer::Process(int16_t* output, uint32_t messageDelay, platform::TMonotonicTime now) {
    constexpr uint32_t N = EngineFramesPerBuffer;
    const int64_t bufferStart = track_.NextFrame();
    const bool running = state_.MetronomeRunning.load(std::memory_order_relaxed);
    const bool clicking = running && state_.ClickDevice.load(std::memory_order_relaxed) == cdAudio;
    const uint16_t bpm = state_.PlayableBpm();
    if (clicking) {
        if (!clicking_) { // a start, or the beat taken over from the timer path
            sequencer_.Restart();
            ended_ = false;
            inBeat_ = false;
            const uint32_t framesPerBeat = PlainBeatFrames(bpm);
            // One beat is taken off because BeginBeats adds one back, so at an unchanged tempo the
            // first click falls exactly on FirstBeat's frame.
            gridOrigin_ = FirstBeat(framesPerBeat, messageDelay, now) - framesPerBeat;
        }
        clicking_ = true;
        BeginBeats(bpm, messageDelay, now);
    } else {
        if (clicking_) // what has begun rings out; the beat's later clicks are not played
            track_.EndBeat();
        clicking_ = false;
        inBeat_ = false;
    }
    // Must follow BeginBeats, so that beats starting in this buffer are in the track before it is
    // rendered. It also runs when not clicking, which lets the last sound finish.
    track_.Render(output, N, bpm);

    PostDueMessages(bufferStart + N);
    // This tests running, not clicking: if the metronome merely changes to another click device,
    // queued messages are kept and still posted when due.
    if (!running)
        pendingCount_ = 0; // a stop keeps the message of this buffer only: its beat is played again
}

} // namespace engine
