// When the timer path (MIDI, PC speaker) fires, with the clock passed in.
#include <gtest/gtest.h>

#include "engine/BeatSchedule.h"

using namespace std::chrono;
using engine::TBeatSchedule;

namespace {
const TBeatSchedule::Clock::time_point T0{seconds(1000)};
const nanoseconds Interval = TBeatSchedule::Interval(250); // 240 ms
} // namespace

TEST(BeatSchedule, IntervalIsSixtySecondsOverTheTempo) {
    EXPECT_EQ(TBeatSchedule::Interval(60), seconds(1));
    EXPECT_EQ(TBeatSchedule::Interval(250), milliseconds(240));
    // 60 s / 64 is 937.5 ms, so the interval has to keep fractions of a millisecond.
    EXPECT_EQ(TBeatSchedule::Interval(64), nanoseconds(937500000));
}

TEST(BeatSchedule, LateWakeUpsDoNotAccumulate) {
    TBeatSchedule schedule;
    ASSERT_TRUE(schedule.Poll(T0, Interval)) << "a start fires at once";
    // Each beat is noticed 2.9 ms late; the next is still due one interval after the previous due time.
    for (int beat = 1; beat <= 100; ++beat) {
        // Counted from T0, not from the previous poll: if each late wake-up moved the grid, beat 2
        // would already be due 2.9 ms too late and beat 100 about 287 ms.
        const auto due = T0 + beat * Interval;
        EXPECT_FALSE(schedule.Poll(due - microseconds(1), Interval));
        EXPECT_EQ(schedule.UntilDue(due - microseconds(1), Interval), microseconds(1));
        ASSERT_TRUE(schedule.Poll(due + microseconds(2900), Interval));
        // The beat is booked at its due time, although the poll that noticed it came 2.9 ms later.
        EXPECT_EQ(schedule.LastBeat(), due);
    }
}

TEST(BeatSchedule, StartRules) {
    struct Case {
        const char* what;
        nanoseconds stoppedFor; // time from the last beat to the restart
        bool firesAtOnce;
    };
    const Case cases[] = {
        {"previous beat less than one interval old: waits for its due time", Interval / 2, false},
        {"previous beat exactly one interval old", Interval, true},
        {"previous beat long ago", seconds(10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBeatSchedule schedule;
        ASSERT_TRUE(schedule.Poll(T0, Interval));
        schedule.Stop();
        // Stopping does not forget the beat at T0: a restart 120 ms after it must still wait, one
        // at exactly 240 ms fires.
        EXPECT_EQ(schedule.Poll(T0 + c.stoppedFor, Interval), c.firesAtOnce);
        if (!c.firesAtOnce) {
            // The wait ends 240 ms after the old beat, not 240 ms after the restart, which would
            // be T0 + 360 ms.
            EXPECT_TRUE(schedule.Poll(T0 + Interval, Interval));
        }
    }
}

TEST(BeatSchedule, MoreThanOneIntervalLateRestartsFromNow) {
    TBeatSchedule schedule;
    ASSERT_TRUE(schedule.Poll(T0, Interval));
    // 725 ms after T0, when the beats due at 240, 480 and 720 ms have all passed.
    const auto stalled = T0 + 3 * Interval + milliseconds(5); // the thread was held up
    ASSERT_TRUE(schedule.Poll(stalled, Interval)) << "one beat, not a burst of three";
    EXPECT_EQ(schedule.LastBeat(), stalled);
    EXPECT_FALSE(schedule.Poll(stalled + Interval / 2, Interval));
    // The old grid is dropped: the next beat comes at 725 + 240 = 965 ms, not at 960 ms.
    EXPECT_TRUE(schedule.Poll(stalled + Interval, Interval));
}

TEST(BeatSchedule, ATempoChangeAppliesToTheIntervalFromThePreviousBeat) {
    TBeatSchedule schedule;
    ASSERT_TRUE(schedule.Poll(T0, TBeatSchedule::Interval(60)));
    const auto faster = TBeatSchedule::Interval(120);
    // The interval goes in with each poll, so the beat first due after 1 s is now due 500 ms after
    // T0.
    EXPECT_FALSE(schedule.Poll(T0 + faster - microseconds(1), faster));
    EXPECT_TRUE(schedule.Poll(T0 + faster, faster));
}
