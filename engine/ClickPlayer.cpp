#include "ClickPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

int64_t Nanoseconds(platform::TMonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int64_t FramesToNanoseconds(int64_t frames) {
    return frames * 1000000000 / EngineSampleRate;
}

} // namespace

uint32_t FramesPerBeat(uint32_t tempo, uint16_t sampleRate) {
    const double frames = std::nearbyint(static_cast<double>(uint32_t{sampleRate} * 60u) / tempo);
    if (!(frames < 4294967296.0))
        throw std::range_error("Range check error");
    return static_cast<uint32_t>(frames);
}

TClickPlayer::TClickPlayer(TMetronomeState& state, const TClickSound& high, const TClickSound& low)
    : state_(state), high_(high.Samples()), low_(low.Samples()) {}

int64_t TClickPlayer::NextClick(uint32_t framesPerBeat, uint32_t messageDelay,
                                platform::TMonotonicTime now) const {
    if (clicking_)
        return std::max(lastClick_ + framesPerBeat, bufferStart_);
    // Taking over from the timer path: where its last beat lies on this grid. The first frame of
    // this buffer is heard `messageDelay` frames from now.
    const int64_t timerBeat = state_.LastTimerBeatNs.load(std::memory_order_relaxed);
    if (timerBeat != 0) {
        const int64_t heardAt = Nanoseconds(now) + FramesToNanoseconds(messageDelay);
        const int64_t framesAgo = (heardAt - timerBeat) * EngineSampleRate / 1000000000;
        if (framesAgo >= 0 && framesAgo < framesPerBeat)
            return bufferStart_ - framesAgo + framesPerBeat;
    }
    return bufferStart_;
}

void TClickPlayer::Place(int16_t* output, uint32_t onset, const int16_t* sound) {
    constexpr uint32_t N = EngineFramesPerBuffer;
    std::memcpy(output + 2 * onset, sound, std::size_t{N - onset} * 4);
    if (onset > 0) {
        tail_ = sound;
        tailFrom_ = N - onset;
    }
}

void TClickPlayer::Push(TPendingBeat pending) {
    if (pendingCount_ == RingSize) { // cannot happen up to 250 BPM; never lose a beat all the same
        state_.PostBeatAndAdvance(pending_[pendingFirst_].beat);
        pendingFirst_ = (pendingFirst_ + 1) % RingSize;
        --pendingCount_;
    }
    pending_[(pendingFirst_ + pendingCount_) % RingSize] = pending;
    ++pendingCount_;
}

void TClickPlayer::PostDueMessages(int64_t bufferEnd) {
    while (pendingCount_ > 0 && pending_[pendingFirst_].frame < bufferEnd) {
        state_.PostBeatAndAdvance(pending_[pendingFirst_].beat);
        pendingFirst_ = (pendingFirst_ + 1) % RingSize;
        --pendingCount_;
    }
}

void TClickPlayer::Process(int16_t* output, uint32_t messageDelay, platform::TMonotonicTime now) {
    constexpr uint32_t N = EngineFramesPerBuffer;
    std::memset(output, 0, std::size_t{N} * 4);
    if (tail_) {
        std::memcpy(output, tail_ + 2 * tailFrom_, std::size_t{N - tailFrom_} * 4);
        tail_ = nullptr;
    }

    const bool running = state_.MetronomeRunning.load(std::memory_order_relaxed);
    const bool clicking = running && state_.ClickDevice.load(std::memory_order_relaxed) == cdAudio;
    if (clicking) {
        const uint32_t framesPerBeat = FramesPerBeat(state_.PlayableBpm(), EngineSampleRate);
        const int64_t next = NextClick(framesPerBeat, messageDelay, now);
        if (!clicking_) // the grid's previous beat: the timer path's, or one beat before a start
            lastClick_ = next - framesPerBeat;
        clicking_ = true;
        if (next < bufferStart_ + N) {
            const uint8_t beat =
                pendingCount_ == 0
                    ? state_.CurrentBeat.load(std::memory_order_relaxed)
                    : state_.NextBeat(pending_[(pendingFirst_ + pendingCount_ - 1) % RingSize].beat);
            const uint32_t onset = static_cast<uint32_t>(next - bufferStart_);
            Place(output, onset, beat == 1 ? high_ : low_);
            Push({next + messageDelay, beat});
            lastClick_ = next;
            state_.LastAudioBeatNs.store(Nanoseconds(now) + FramesToNanoseconds(onset + messageDelay),
                                         std::memory_order_relaxed);
        }
    } else {
        clicking_ = false;
    }

    PostDueMessages(bufferStart_ + N);
    if (!running)
        pendingCount_ = 0; // a stop keeps the message of this buffer only: its beat is played again
    bufferStart_ += N;
}

} // namespace engine
