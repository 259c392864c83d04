#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <thread>

#include "engine/BeatSchedule.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"
#include "midi/DeviceList.h"

namespace midibench {

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Nearest-rank percentile of the values.
inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p / 100.0 * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The list index of the bench's own virtual port (named "client:port"); -1 when it is not listed.
inline int IndexOfPort(const midi::TDeviceList& devices, const std::string& port) {
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Strings(i).find(":" + port) != std::string::npos)
            return i;
    return -1;
}

// Runs the metronome thread's MIDI click at `bpm` until `done()` or `beats` intervals and 5 s more.
template <typename Done> void RunMidiClick(uint16_t bpm, std::size_t beats, Done done) {
    using namespace std::chrono;
    engine::ResetMetronomeState();
    engine::Set(engine::BPM, bpm);
    engine::Set(engine::BeatsPerBar, 4);
    engine::Set(engine::ClickDevice, engine::cdMidi);
    {
        engine::TNewThreadManager manager;
        engine::TTaktolinoPortaudioThread thread(manager, &engine::AudioStreamCallback, true);
        engine::Set(engine::MetronomeRunning, true);
        thread.Resume();
        const auto limit = steady_clock::now() + beats * engine::TBeatSchedule::Interval(bpm) + seconds(5);
        while (!done() && steady_clock::now() < limit)
            std::this_thread::sleep_for(milliseconds(10));
        engine::Set(engine::MetronomeRunning, false);
        thread.Suspend();
    }
}

} // namespace midibench
