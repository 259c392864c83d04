// Due times of the metronome turned into JACK frames: exact gaps despite a wobbling estimate, and a
// grid that follows the server's clock when it drifts or jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/BeatSchedule.h"
#include "platform/midi/MidiFrameGrid.h"

using platform::TMidiFrameGrid;

namespace {

constexpr uint32_t Rate = 44100;

// The server's clock: frame = start + (t - t0) × rate × (1 + ppm/1e6), read with a wobble of up to
// `wobble` frames either way.
struct TServerClock {
    double Ppm = 0;
    int Wobble = 0;
    uint32_t Start = 123456;
    std::mt19937 Random{7};

    uint32_t Estimate(int64_t ns) {
        const double exact = static_cast<double>(ns) * Rate * (1 + Ppm / 1e6) / 1e9;
        std::uniform_int_distribution<int> wobble(-Wobble, Wobble);
        return Start + static_cast<uint32_t>(std::llround(exact)) + static_cast<uint32_t>(wobble(Random));
    }
};

// Beats of the timer path at a tempo: due times n × interval from the first, as the schedule keeps them.
std::vector<int32_t> Gaps(TMidiFrameGrid& grid, TServerClock& server, int bpm, int beats,
                          int64_t firstNs = 5000000000) {
    const int64_t interval = engine::TBeatSchedule::Interval(static_cast<uint16_t>(bpm)).count();
    std::vector<int32_t> gaps;
    uint32_t previous = 0;
    for (int n = 0; n < beats; ++n) {
        const int64_t due = firstNs + n * interval;
        const uint32_t frame = grid.FrameOf(due, server.Estimate(due));
        if (n > 0)
            gaps.push_back(static_cast<int32_t>(frame - previous));
        previous = frame;
    }
    return gaps;
}

struct TempoCase {
    int Bpm;
    int32_t Shorter; // the gaps a due time's rounding allows: interval × rate, rounded down and up
    int32_t Longer;
};

class FrameGridTempo : public ::testing::TestWithParam<TempoCase> {};

} // namespace

// The estimate wobbles by ±40 frames (a busy machine's late wake-ups of the server): the gaps do not.
TEST_P(FrameGridTempo, GapsAreTheDueTimesGapsToTheFrameWhateverTheEstimatesWobble) {
    const TempoCase& c = GetParam();
    TMidiFrameGrid grid(Rate);
    TServerClock server;
    server.Wobble = 40;
    const int beats = 400;
    const std::vector<int32_t> gaps = Gaps(grid, server, c.Bpm, beats);
    int64_t total = 0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_TRUE(gaps[i] == c.Shorter || gaps[i] == c.Longer) << "gap " << i << ": " << gaps[i];
        total += gaps[i];
    }
    // Rounded once from the anchor: the sum is the span's frames, no rounding added up.
    const int64_t interval = engine::TBeatSchedule::Interval(static_cast<uint16_t>(c.Bpm)).count();
    EXPECT_EQ(total, std::llround(double(beats - 1) * interval * Rate / 1e9));
}

INSTANTIATE_TEST_SUITE_P(Tempos, FrameGridTempo,
                         ::testing::Values(TempoCase{120, 22050, 22050}, TempoCase{173, 15294, 15295},
                                           TempoCase{250, 10584, 10584}, TempoCase{30, 88200, 88200},
                                           TempoCase{299, 8849, 8850}),
                         [](const auto& info) { return std::to_string(info.param.Bpm) + "bpm"; });

// A sound card's clock runs off the system's by tens of ppm; here 200 ppm, over 20 minutes at 120 BPM.
TEST(FrameGrid, FollowsADriftingServerClockInSmallSteps) {
    TMidiFrameGrid grid(Rate);
    TServerClock server;
    server.Ppm = 200;
    server.Wobble = 10;
    const int64_t interval = engine::TBeatSchedule::Interval(120).count();
    uint32_t previous = 0;
    int32_t worstOffset = 0;
    for (int n = 0; n < 2400; ++n) {
        const int64_t due = 1000000000 + n * interval;
        const uint32_t estimate = server.Estimate(due);
        const uint32_t frame = grid.FrameOf(due, estimate);
        if (n > 0) {
            const auto gap = static_cast<int32_t>(frame - previous);
            // Never backwards, never by more than a clock off by 1000 ppm would move in a beat (22).
            ASSERT_TRUE(gap >= 22050 && gap <= 22050 + 22) << "beat " << n << ": " << gap;
        }
        if (n > 100)
            worstOffset = std::max(worstOffset, std::abs(static_cast<int32_t>(estimate - frame)));
        previous = frame;
    }
    // 200 ppm is 8.8 frames a second: without following, 20 minutes would leave the grid 10584 frames
    // behind. It stays within the slack of 10 ms (441 frames), the wobble, and the drift of the eight
    // messages the average spans (8 x 4.4 frames).
    EXPECT_LE(worstOffset, 441 + 10 + 40);
}

struct JumpCase {
    const char* Name;
    int64_t JumpFrames;
    bool Follows; // at once, to the new estimate
};

class FrameGridJump : public ::testing::TestWithParam<JumpCase> {};

// A server that restarts, or loses cycles, moves its clock at once: the grid anchors afresh, but a
// small offset, within what a busy machine's wobble gives, is no reason to move.
TEST_P(FrameGridJump, AnchorsAfreshOnlyWhenTheServersClockJumped) {
    const JumpCase& c = GetParam();
    TMidiFrameGrid grid(Rate);
    TServerClock server;
    const int64_t interval = engine::TBeatSchedule::Interval(120).count();
    for (int n = 0; n < 4; ++n)
        grid.FrameOf(n * interval, server.Estimate(n * interval));
    const uint32_t before = grid.FrameOf(4 * interval, server.Estimate(4 * interval));
    server.Start += static_cast<uint32_t>(c.JumpFrames);
    const uint32_t estimate = server.Estimate(5 * interval);
    const uint32_t after = grid.FrameOf(5 * interval, estimate);
    if (c.Follows)
        EXPECT_EQ(after, estimate);
    else
        EXPECT_EQ(static_cast<int32_t>(after - before), 22050);
}

INSTANTIATE_TEST_SUITE_P(Jumps, FrameGridJump,
                         ::testing::Values(JumpCase{"Restart", 5000000, true},
                                           JumpCase{"Back", -100000, true},
                                           JumpCase{"TenthOfASecondPlus", 4411, true},
                                           JumpCase{"Wobble", 200, false},
                                           JumpCase{"WobbleBack", -200, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Frames wrap at 2^32 (27 hours at 44.1 kHz), and a long session must not overflow the arithmetic.
TEST(FrameGrid, KeepsExactGapsAcrossTheFrameWrapAndOverHours) {
    TMidiFrameGrid grid(Rate);
    TServerClock server;
    server.Start = 0xFFFFFFFFu - 3 * 22050;
    const int64_t interval = engine::TBeatSchedule::Interval(60).count();
    uint32_t previous = 0;
    // Three hours at 60 BPM, past the frame wrap in the first seconds.
    for (int n = 0; n < 3 * 3600; ++n) {
        const int64_t due = 2000000000 + n * interval;
        const uint32_t frame = grid.FrameOf(due, server.Estimate(due));
        if (n > 0) {
            ASSERT_EQ(static_cast<int32_t>(frame - previous), 44100) << "beat " << n;
        }
        previous = frame;
    }
}

// A message that came out late shows that the grid lies too early: the beats after it are on time
// again, still exactly one interval apart.
TEST(FrameGrid, AfterALateMessageTheGridMovesLaterByThatAndAMillisecond) {
    TMidiFrameGrid grid(Rate);
    TServerClock server;
    const int64_t interval = engine::TBeatSchedule::Interval(120).count();
    const uint32_t first = grid.FrameOf(0, server.Estimate(0));
    grid.Delay(300);
    const uint32_t second = grid.FrameOf(interval, server.Estimate(interval));
    const uint32_t third = grid.FrameOf(2 * interval, server.Estimate(2 * interval));
    EXPECT_EQ(static_cast<int32_t>(second - first), 22050 + 300 + 44);
    EXPECT_EQ(static_cast<int32_t>(third - second), 22050);
}
