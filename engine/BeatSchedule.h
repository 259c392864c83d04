#pragma once

#include <chrono>
#include <cstdint>

#include "platform/Sync.h"

namespace engine {

// When the timer path (MIDI and PC speaker) fires its beats. Each beat is due one interval after the
// previous beat's due time, so lateness does not add up; a beat more than one interval late restarts
// the schedule from now. A start fires at once unless the previous beat is less than one interval old.
// A tempo change applies to the interval from the previous beat; when that makes the beat already
// due, it fires at once and the schedule goes on from there. Pure: the caller passes the time.
// Threads: metronome.
class TBeatSchedule {
public:
    using Clock = platform::TMonotonicClock;

    // The beat interval of a tempo, 60/bpm seconds.
    static std::chrono::nanoseconds Interval(uint16_t bpm);

    // True when a beat fires at `now`; call on every pass while the metronome runs.
    bool Poll(Clock::time_point now, std::chrono::nanoseconds interval);
    // The metronome stopped, or the other path took the beat: the next Poll starts anew.
    void Stop() { running_ = false; }
    bool Running() const { return running_; }
    // Before a start: a beat heard at `at` on the other path counts as the previous beat when it is
    // later than this schedule's own.
    void Handover(Clock::time_point at);
    // Time from `now` to the next due beat (zero when due); only meaningful while running.
    std::chrono::nanoseconds UntilDue(Clock::time_point now, std::chrono::nanoseconds interval) const;
    // The due time of the last beat fired.
    Clock::time_point LastBeat() const { return last_; }

private:
    Clock::time_point Due(Clock::time_point now, std::chrono::nanoseconds interval) const;

    bool running_ = false;
    bool hasLast_ = false;
    bool fireAtOnce_ = false;
    Clock::time_point last_{};
    std::chrono::nanoseconds interval_{0}; // of the previous Poll
};

} // namespace engine
