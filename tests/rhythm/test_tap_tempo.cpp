// Tap tempo with an injected clock: series of taps, jitter, the limits, a new series after a pause.
#include <gtest/gtest.h>

#include <optional>

#include "engine/rhythm/TapTempo.h"

using namespace rhythm;
using namespace std::chrono_literals;

struct TapCase {
    const char* what;
    std::vector<std::chrono::microseconds> gaps; // before each tap after the first
    std::vector<std::optional<uint16_t>> tempi;  // after each tap
};

class TapSeries : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapSeries, GiveTheMeanIntervalsTempo) {
    const TapCase& c = GetParam();
    TTapTempo tap;
    platform::TMonotonicTime now{12345678s};
    std::vector<std::optional<uint16_t>> tempi{tap.Tap(now)};
    for (auto gap : c.gaps) {
        now += gap;
        tempi.push_back(tap.Tap(now));
    }
    EXPECT_EQ(tempi, c.tempi);
}

constexpr std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, TapSeries,
    ::testing::Values(
        TapCase{"steady120", {500ms, 500ms, 500ms}, {none, 120, 120, 120}},
        // Jitter: 480, 530, 490 ms: 60 / 0.48 = 125, 120 / 1.01 = 118.8, then the mean of 500 ms.
        TapCase{"jitterAverages", {480ms, 530ms, 490ms}, {none, 125, 119, 120}},
        // Only the last four taps count: 1000 ms gaps then 500 ms ones; the old gaps drop out:
        // 180 / 2.5 s = 72, 180 / 2 s = 90, 180 / 1.5 s = 120.
        TapCase{
            "lastFourTaps", {1000ms, 1000ms, 1000ms, 500ms, 500ms, 500ms}, {none, 60, 60, 60, 72, 90, 120}},
        // 60 / 0.4615 s = 130.0 BPM; 60 / 0.46 = 130.43 rounds to 130; 60 / 0.4596 = 130.548 to 131.
        TapCase{"rounds", {460ms, 460ms}, {none, 130, 130}},
        TapCase{"roundsUp", {459600us, 459600us}, {none, 131, 131}},
        // Exactly 2 s is still one series (30 BPM); a longer pause starts a new one.
        TapCase{"twoSecondsContinue", {2000ms, 2000ms}, {none, 30, 30}},
        TapCase{"pauseRestarts", {500ms, 2001ms, 400ms, 400ms}, {none, 120, none, 150, 150}},
        // Slower than 25 BPM cannot be tapped within a series (2.4 s > 2 s): 1.99 s is 30 BPM.
        TapCase{"slowestSeries", {1990ms}, {none, 30}},
        TapCase{"clampedTo250", {100ms, 100ms, 100ms}, {none, 250, 250, 250}},
        TapCase{"justBelowTheTop", {241ms, 240ms}, {none, 249, 249}},
        TapCase{"sameInstant", {0ms}, {none, 250}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TapTempo, HalvesRoundToEven) {
    // 60 s / 0.96 s = 62.5 -> 62; 60 s / 0.32 s = 187.5 -> 188; 60 s / 1.6 s = 37.5 -> 38.
    const std::pair<std::chrono::milliseconds, uint16_t> cases[] = {{960ms, 62}, {320ms, 188}, {1600ms, 38}};
    for (const auto& [gap, bpm] : cases) {
        TTapTempo tap;
        const platform::TMonotonicTime now{1s};
        EXPECT_EQ(tap.Tap(now), std::nullopt);
        EXPECT_EQ(tap.Tap(now + gap), bpm) << gap.count() << " ms";
        EXPECT_EQ(tap.Taps(), 2);
    }
}

TEST(TapTempo, KeepsAtMostFourTapsAndResetStartsAfresh) {
    TTapTempo tap;
    platform::TMonotonicTime now{1s};
    for (int i = 0; i < 6; ++i)
        tap.Tap(now += 500ms);
    EXPECT_EQ(tap.Taps(), TTapTempo::MaxTaps);
    tap.Reset();
    EXPECT_EQ(tap.Tap(now += 500ms), std::nullopt);
    EXPECT_EQ(tap.Taps(), 1);
}
