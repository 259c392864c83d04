#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// When the timer path (MIDI and PC speaker) fires its beats. Each beat is due one exact interval
// after the previous beat's due time, so lateness does not add up; a start fires at once unless the
// previous beat is less than one interval old; a beat more than one interval late restarts the
// schedule from now. Pure: the caller passes the time. Threads: metronome.
class TBeatSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // The beat interval of a tempo, 60/bpm seconds.
    static std::chrono::nanoseconds Interval(uint16_t bpm);

    // True when a beat fires at `now`; call on every pass while the metronome runs.
    bool Poll(Clock::time_point now, std::chrono::nanoseconds interval);
    // The metronome stopped: the next Poll starts anew.
    void Stop() { running_ = false; }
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
};

} // namespace engine
