#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Messages.h"

namespace enginetest {

// Records the beat messages the GUI would receive, and every message in order with its WParam.
class TBeatRecorder : public platform::TMessageTarget {
public:
    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg == engine::WM_BEAT)
            Beats.push_back(static_cast<int>(message.WParam));
        Messages.emplace_back(message.Msg, static_cast<int>(message.WParam));
    }
    std::vector<int> Beats;
    std::vector<std::pair<uint32_t, int>> Messages;
};

struct Onset {
    uint64_t frame;
    bool accent;
};

// A metronome thread (never resumed) that the stream callback reaches, with fresh shared state and a
// window that collects the beat messages.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetMetronomeState();
        engine::FrameCounter.store(0);
        thread_ =
            std::make_unique<engine::TTaktolinoPortaudioThread>(manager_, &engine::AudioStreamCallback, true);
        engine::PortAudioThread.store(thread_.get());
        pump_.Register(&window_);
        engine::BeatWindow.store(&window_);
    }

    void TearDown() override {
        engine::BeatWindow.store(nullptr);
        pump_.Unregister(&window_);
        thread_.reset();
        engine::ResetMetronomeState();
        engine::FrameCounter.store(0);
    }

    // When the buffer with index `buffer` is made: the callbacks come exactly one buffer apart.
    static platform::TMonotonicTime BufferTime(uint64_t buffer) {
        return T0 + std::chrono::nanoseconds(buffer * engine::EngineFramesPerBuffer * 1000000000ull /
                                             engine::EngineSampleRate);
    }

    // Runs one buffer through the callback at its time; returns its frames and collects the beat
    // messages, noting the buffer each came in.
    std::vector<int16_t> Callback() {
        std::vector<int16_t> buffer(engine::EngineFramesPerBuffer * 2, 0x5555);
        engine::StreamBufferAt(buffer.data(), engine::EngineFramesPerBuffer, BufferTime(buffers_));
        const std::size_t before = window_.Beats.size();
        pump_.DeliverPostedMessages();
        for (std::size_t i = before; i < window_.Beats.size(); ++i)
            messageBuffers_.push_back(buffers_);
        ++buffers_;
        return buffer;
    }

    // Where the clicks in a track start. The sounds begin with a zero sample, so an onset is found by
    // matching the opening frames of either sound, not by the first non-zero.
    std::vector<Onset> OnsetsIn(const std::vector<int16_t>& track) const {
        std::vector<Onset> onsets;
        const int16_t* high = thread_->ClickHighSound().Samples();
        const int16_t* low = thread_->ClickLowSound().Samples();
        constexpr std::size_t probe = 64 * 2; // samples compared at each candidate frame
        for (std::size_t f = 0; f + 64 <= track.size() / 2; ++f) {
            const int16_t* at = track.data() + 2 * f;
            if (at[2] == 0 && at[3] == 0)
                continue; // every click has sound in its second frame
            if (std::memcmp(at, high, probe * 2) == 0)
                onsets.push_back({f, true});
            else if (std::memcmp(at, low, probe * 2) == 0)
                onsets.push_back({f, false});
            else
                continue;
            f += 511;
        }
        return onsets;
    }

    void Start(int bpm, int beatsPerBar) {
        engine::Set(engine::BPM, bpm);
        engine::Set(engine::BeatsPerBar, beatsPerBar);
        engine::Set(engine::MetronomeRunning, true);
    }

    static constexpr platform::TMonotonicTime T0{std::chrono::seconds(1000)};

    uint64_t buffers_ = 0;                 // buffers run through the callback
    std::vector<uint64_t> messageBuffers_; // the buffer in which each beat message came
    engine::TNewThreadManager manager_;
    std::unique_ptr<engine::TTaktolinoPortaudioThread> thread_;
    platform::TMessagePump pump_;
    TBeatRecorder window_;
};

} // namespace enginetest
