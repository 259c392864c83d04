#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "platform/Messages.h"

namespace enginetest {

// Records the beat messages the GUI would receive.
class TBeatRecorder : public platform::TMessageTarget {
public:
    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg == engine::WM_BEAT)
            Beats.push_back(static_cast<int>(message.WParam));
    }
    std::vector<int> Beats;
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

    // Runs one buffer through the callback; returns its frames and collects the beat messages.
    std::vector<int16_t> Callback() {
        std::vector<int16_t> buffer(engine::EngineFramesPerBuffer * 2, 0x5555);
        engine::AudioStreamCallback(nullptr, buffer.data(), engine::EngineFramesPerBuffer, nullptr, 0,
                                    nullptr);
        pump_.DeliverPostedMessages();
        return buffer;
    }

    void Start(int bpm, int beatsPerBar) {
        engine::Set(engine::BPM, bpm);
        engine::Set(engine::BeatsPerBar, beatsPerBar);
        engine::Set(engine::MetronomeRunning, true);
    }

    engine::TNewThreadManager manager_;
    std::unique_ptr<engine::TTaktolinoPortaudioThread> thread_;
    platform::TMessagePump pump_;
    TBeatRecorder window_;
};

} // namespace enginetest
