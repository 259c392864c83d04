/*
 * Times one run of the click from time points the caller passes in, and turns the result into
 * display text and a wait until the next change.
 */
#include "SessionTimer.h"

#include <cstdio>

namespace app {

void TSessionTimer::Start(platform::TMonotonicTime now) {
    started_ = now;
    running_ = true;
}

void TSessionTimer::Stop(platform::TMonotonicTime now) {
    // A second Stop must not replace the frozen time with a longer one.
    if (!running_)
        return;
    stoppedAt_ = now - started_;
    running_ = false;
}

std::chrono::nanoseconds TSessionTimer::Elapsed(platform::TMonotonicTime now) const {
    return running_ ? now - started_ : stoppedAt_;
}

bool TSessionTimer::StopDue(platform::TMonotonicTime now, uint8_t minutes) const {
    return running_ && minutes != 0 && Elapsed(now) >= std::chrono::minutes(minutes);
}

std::chrono::milliseconds UntilNextSecond(std::chrono::nanoseconds elapsed) {
    using namespace std::chrono;
    // The margin keeps a timer that fires a little early from landing just before the change.
    constexpr milliseconds Margin{5};
    const nanoseconds intoSecond = elapsed % seconds(1);
    // Rounding up keeps the wait from ending early: 12.3 s elapsed gives 705 ms, an exact second
    // 1005 ms.
    return ceil<milliseconds>(seconds(1) - intoSecond) + Margin;
}

std::string MinutesSeconds(std::chrono::nanoseconds elapsed) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

} // namespace app
