// The practice configuration handed from the window to both engine paths: whole values only, the
// newest one, no lock. The threaded test is meant for ThreadSanitizer as much as for the checks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/rhythm/PracticeExchange.h"

using namespace rhythm;

namespace {

// A configuration whose every field follows from n, so that a mix of two shows.
TPracticeConfig ConfigNumber(uint32_t n) {
    TPracticeConfig config;
    // The remainders keep the values in range for any n: swing 50 to 75, levels 0 to 100, tempi 25
    // to 250.
    config.Rhythm.SwingPercent = static_cast<uint8_t>(50 + n % 26);
    config.Rhythm.MasterLevel = static_cast<uint8_t>(n % 101);
    config.Rhythm.Levels.fill(static_cast<uint8_t>(n % 101));
    config.Rhythm.Accents.ByMetre[4].fill(static_cast<TBeatAccent>(n % 4));
    config.Routines.Trainer.StartBpm = static_cast<uint16_t>(25 + n % 226);
    config.Routines.Trainer.GoalBpm = static_cast<uint16_t>(25 + n % 226);
    // The seed holds n unreduced, so a reader can recover n from it and rebuild the whole
    // configuration to compare with.
    config.Routines.Gap.Seed = n;
    return config;
}

} // namespace

TEST(TripleBuffer, TheReaderTakesOnlyTheNewestValueAndOnlyOnce) {
    TTripleBuffer<int> buffer(7);
    // The initial value does not count as new: Fetch reports false, yet Value already returns it.
    EXPECT_FALSE(buffer.Fetch());
    EXPECT_EQ(buffer.Value(), 7);
    buffer.Write(1);
    buffer.Write(2);
    buffer.Write(3);
    EXPECT_TRUE(buffer.Fetch());
    EXPECT_EQ(buffer.Value(), 3) << "values written meanwhile are skipped";
    EXPECT_FALSE(buffer.Fetch());
    EXPECT_EQ(buffer.Value(), 3);
    buffer.Write(4);
    EXPECT_EQ(buffer.Value(), 3) << "the reader's copy stays until it fetches";
    EXPECT_TRUE(buffer.Fetch());
    EXPECT_EQ(buffer.Value(), 4);
}

TEST(PracticeExchange, BothPathsGetEveryPublishedConfiguration) {
    TPracticeExchange exchange;
    EXPECT_EQ(exchange.Take(TPracticeExchange::rdAudio), TPracticeConfig{});
    exchange.Publish(ConfigNumber(5));
    EXPECT_EQ(exchange.Take(TPracticeExchange::rdAudio), ConfigNumber(5));
    // Each reader has its own progress: the audio path having taken 5 does not affect what the
    // timer path gets next.
    exchange.Publish(ConfigNumber(6));
    EXPECT_EQ(exchange.Take(TPracticeExchange::rdTimer), ConfigNumber(6)) << "the timer path skipped 5";
    EXPECT_EQ(exchange.Take(TPracticeExchange::rdAudio), ConfigNumber(6));
}

TEST(PracticeExchange, ReadersUnderAHammeringWriterSeeOnlyWholeNewerConfigurations) {
    TPracticeExchange exchange;
    constexpr uint32_t Writes = 200000;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, backwards{0};
    auto read = [&](TPracticeExchange::TReader reader, std::atomic<uint32_t>& reads) {
        uint32_t last = 0;
        for (;;) {
            // The flag must be read before Take. Once it is seen true, the last Publish has
            // already happened, so the Take that follows has to return the final value; read
            // afterwards, the flag could end the loop on an older one.
            const bool finished = done.load(std::memory_order_acquire);
            const TPracticeConfig& config = exchange.Take(reader);
            const uint32_t n = config.Routines.Gap.Seed;
            // Until the first Publish a reader gets the default configuration, which is accepted
            // under seed 1. The writer starts at 2, so no published value is mistaken for it.
            if (config != ConfigNumber(n) && !(n == 1 && config == TPracticeConfig{}))
                ++torn;
            // Equal numbers are fine, since a reader may take again before anything new is
            // published.
            if (n < last)
                ++backwards;
            last = n;
            reads.fetch_add(1, std::memory_order_relaxed);
            if (finished) {
                EXPECT_EQ(n, Writes) << "the last value reaches the reader";
                return;
            }
        }
    };
    std::atomic<uint32_t> audioReads{0}, timerReads{0};
    std::thread audio(read, TPracticeExchange::rdAudio, std::ref(audioReads));
    std::thread timer(read, TPracticeExchange::rdTimer, std::ref(timerReads));
    for (uint32_t n = 2; n <= Writes; ++n)
        exchange.Publish(ConfigNumber(n));
    // The release store pairs with the acquire load in the readers and has to come after the last
    // Publish.
    done.store(true, std::memory_order_release);
    audio.join();
    timer.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_GT(audioReads.load(), 1u);
    EXPECT_GT(timerReads.load(), 1u);
}
