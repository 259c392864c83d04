#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchengine {

// Times single buffers of a benchmark's loop, each on its own, and reports their p50 and p99 beside
// google-benchmark's mean. Room for the times is made before the loop, so that none is allocated in it.
class TBufferTimes {
public:
    TBufferTimes() { each_.reserve(1 << 22); }

    template <typename Work> void Time(Work work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        if (each_.size() < each_.capacity())
            each_.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }

    void Report(benchmark::State& state) {
        std::sort(each_.begin(), each_.end());
        if (!each_.empty()) {
            state.counters["p50_ns"] = each_[each_.size() / 2];
            state.counters["p99_ns"] = each_[each_.size() * 99 / 100];
        }
        state.SetLabel("per 512-frame buffer (11.6 ms of audio)");
    }

private:
    std::vector<double> each_;
};

} // namespace benchengine
