#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport {

// Finds the clicks in a stream of 16-bit stereo frames as it is recorded: a click begins at the first
// frame that is not silent after at least MinSilence silent frames (the click sounds are shorter than
// a beat at 250 BPM and end in silence). Keeps the first frames of each click so that the accent can
// be told from the plain click. Nothing is allocated after construction, so a JACK process callback
// may feed it; one thread feeds, others read Count() onsets once they are published.
class TOnsetDetector {
public:
    static constexpr uint32_t MinSilence = 1000;
    static constexpr uint32_t HeadFrames = 64;

    struct TOnset {
        uint64_t Frame = 0;
        std::array<int16_t, HeadFrames> Left{};
        uint32_t HeadFilled = 0;
    };

    explicit TOnsetDetector(std::size_t capacity) : onsets_(capacity) {}

    // Frames come in order; `frame` numbers them on the recording's own clock.
    void Feed(uint64_t frame, int16_t left, int16_t right) {
        const bool silent = left == 0 && right == 0;
        if (open_ && open_->HeadFilled < HeadFrames)
            open_->Left[open_->HeadFilled++] = left;
        if (silent) {
            ++silentRun_;
            return;
        }
        if (silentRun_ >= MinSilence) {
            const std::size_t n = count_.load(std::memory_order_relaxed);
            if (n < onsets_.size()) {
                open_ = &onsets_[n];
                *open_ = TOnset{frame, {}, 1};
                open_->Left[0] = left;
                count_.store(n + 1, std::memory_order_release);
            } else {
                ++overflow_;
            }
        }
        silentRun_ = 0;
    }

    std::size_t Count() const { return count_.load(std::memory_order_acquire); }
    const TOnset& operator[](std::size_t i) const { return onsets_[i]; }
    uint64_t Overflow() const { return overflow_; }

private:
    std::vector<TOnset> onsets_;
    std::atomic<std::size_t> count_{0};
    TOnset* open_ = nullptr;
    uint64_t silentRun_ = MinSilence; // the recording's start counts as silence
    uint64_t overflow_ = 0;
};

// True when the click's first frames lie nearer to the accent sound than to the plain one. Both
// sounds are 16-bit stereo sample data; their clicks begin at their first frame that is not silent.
inline bool SoundsLikeAccent(const TOnsetDetector::TOnset& onset, const int16_t* accent, const int16_t* plain,
                             uint32_t soundFrames) {
    auto distance = [&](const int16_t* sound) {
        uint32_t start = 0;
        while (start < soundFrames && sound[2 * start] == 0 && sound[2 * start + 1] == 0)
            ++start;
        double sum = 0;
        for (uint32_t i = 0; i < onset.HeadFilled && start + i < soundFrames; ++i) {
            const double d = double(onset.Left[i]) - sound[2 * (start + i)];
            sum += d * d;
        }
        return sum;
    };
    return distance(accent) < distance(plain);
}

} // namespace testsupport
