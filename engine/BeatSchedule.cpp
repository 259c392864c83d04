#include "BeatSchedule.h"

#include <cmath>

namespace engine {

std::chrono::nanoseconds TBeatSchedule::Interval(uint16_t bpm) {
    return std::chrono::nanoseconds(std::llround(60e9 / bpm));
}

TBeatSchedule::Clock::time_point TBeatSchedule::Due(Clock::time_point now,
                                                    std::chrono::nanoseconds interval) const {
    return fireAtOnce_ ? now : last_ + interval;
}

void TBeatSchedule::Handover(Clock::time_point at) {
    if (!hasLast_ || at > last_) {
        last_ = at;
        hasLast_ = true;
    }
}

bool TBeatSchedule::Poll(Clock::time_point now, std::chrono::nanoseconds interval) {
    if (!running_) {
        running_ = true;
        fireAtOnce_ = !hasLast_ || now - last_ >= interval;
        interval_ = interval;
    }
    const bool tempoChanged = interval != interval_;
    interval_ = interval;
    const Clock::time_point due = Due(now, interval);
    if (now < due)
        return false;
    // Late by the wake-up only: keep the grid. Made due by a new tempo, or held up for longer than
    // a beat: the grid goes on from this beat.
    last_ = (tempoChanged && due < now) || now - due > interval ? now : due;
    hasLast_ = true;
    fireAtOnce_ = false;
    return true;
}

std::chrono::nanoseconds TBeatSchedule::UntilDue(Clock::time_point now,
                                                 std::chrono::nanoseconds interval) const {
    if (!running_)
        return std::chrono::nanoseconds::zero();
    const Clock::time_point due = Due(now, interval);
    return due > now ? due - now : std::chrono::nanoseconds::zero();
}

} // namespace engine
