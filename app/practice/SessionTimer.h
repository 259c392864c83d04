#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Sync.h"

namespace app {

// The practice timer: how long the click has been running since the last start, and whether a stop
// after a number of minutes is due. The times are passed in, so the count never depends on when the
// window gets round to looking. Threads: GUI.
class TSessionTimer {
public:
    void Start(platform::TMonotonicTime now);
    void Stop(platform::TMonotonicTime now);
    bool Running() const { return running_; }

    // Time of clicking since the last start; it stands still once stopped.
    std::chrono::nanoseconds Elapsed(platform::TMonotonicTime now) const;
    // True while running once `minutes` (1 or more) of clicking have passed; never for 0.
    bool StopDue(platform::TMonotonicTime now, uint8_t minutes) const;

private:
    platform::TMonotonicTime started_{};
    std::chrono::nanoseconds stoppedAt_{0};
    bool running_ = false;
};

// How long until the shown time next changes: just past the next whole second of `elapsed`, so the
// display ticks once a second on the second instead of polling for it.
std::chrono::milliseconds UntilNextSecond(std::chrono::nanoseconds elapsed);

// Whole minutes and seconds, "mm:ss", minutes going past 99 as needed ("125:07").
std::string MinutesSeconds(std::chrono::nanoseconds elapsed);

} // namespace app
