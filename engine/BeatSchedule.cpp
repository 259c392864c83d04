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

bool TBeatSchedule::Poll(Clock::time_point now, std::chrono::nanoseconds interval) {
    if (!running_) {
        running_ = true;
        fireAtOnce_ = !hasLast_ || now - last_ >= interval;
    }
    const Clock::time_point due = Due(now, interval);
    if (now < due)
        return false;
    last_ = now - due > interval ? now : due;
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
