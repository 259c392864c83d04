#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMidiSystem.h"
#include "midi/MIDI.h"
#include "midi/SharedDevices.h"
#include "platform/Messages.h"

namespace miditest {

// The main window as the MIDI layer sees it: the messages it posts.
class TWindowRecorder : public platform::TMessageTarget {
public:
    void HandleMessage(const platform::TMessage& message) override { Messages.push_back(message); }
    std::vector<platform::TMessage> Messages;
};

// Fake MIDI services behind the shared objects, and a window that collects what the layer posts.
class FakeMidiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        midi::FreeMidiDevices();
        platform::SetMidiSystem(&fake_);
        pump_.Register(&window_);
        midi::MidiMessageWindow.store(&window_);
    }

    void TearDown() override {
        midi::MidiMessageWindow.store(nullptr);
        pump_.Unregister(&window_);
        midi::FreeMidiDevices();
        platform::SetMidiSystem(nullptr);
    }

    void AddOutputs(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            fake_.AddOutputPort(name);
    }

    // The posted messages delivered so far, as (message, wParam, lParam).
    std::vector<std::vector<intptr_t>> Posted() {
        pump_.DeliverPostedMessages();
        std::vector<std::vector<intptr_t>> posted;
        for (const platform::TMessage& message : window_.Messages)
            posted.push_back({message.Msg, message.WParam, message.LParam});
        return posted;
    }

    // The short messages sent, in order, as (system port, packed message).
    std::vector<std::pair<uint32_t, uint32_t>> Sent() const {
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        for (const auto& call : fake_.Calls("OutShortMsg"))
            sent.emplace_back(call.Port, call.Message);
        return sent;
    }

    platform::TFakeMidiSystem fake_;
    platform::TMessagePump pump_;
    TWindowRecorder window_;
};

// status + data1 × 256 + data2 × 65536, as a short message travels.
constexpr uint32_t Packed(uint8_t status, uint8_t data1, uint8_t data2) {
    return status | data1 << 8 | data2 << 16;
}

} // namespace miditest
