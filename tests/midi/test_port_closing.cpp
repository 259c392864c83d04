// Ports closed and opened again while other threads use them: the metronome thread sending clicks,
// the MIDI input thread delivering. The fake services answer a call on a closed handle with
// MidiErrInvalidHandle, which the layer reports; the real services would use freed memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FakeMidiFixture.h"
#include "midi/MidiClick.h"

using namespace midi;
using namespace miditest;

namespace {

constexpr int Rounds = 200;

// Waits (5 s at most) until the other thread has moved the counter on by two: a whole step of its
// loop ran while the port was open.
void WaitForProgress(const std::atomic<long>& counter) {
    const long from = counter.load();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (counter.load() < from + 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
}

class PortClosing : public FakeMidiFixture {
protected:
    // The calls that reached a handle after it was closed.
    std::size_t CallsOnClosedHandles() const {
        std::size_t count = 0;
        for (const auto& call : fake_.Calls())
            count += call.Result == platform::MidiErrInvalidHandle;
        return count;
    }
};

} // namespace

TEST_F(PortClosing, AnOutputClosedWhileClicksAreSentTakesNoSendAfterItsClose) {
    AddOutputs({"Synth"});
    TMidiOutput& output = MidiOutput();
    MidiOutputSelection().SetTicked(0, true);
    output.Open(0);

    std::atomic<bool> done{false};
    std::atomic<long> beats{0};
    std::thread metronome([&] {
        for (long beat = 0; !done.load(); ++beat) {
            SendMidiClick(output, MidiOutputSelection(), beat % 4 == 0, {}, platform::TMonotonicClock::now());
            beats.store(beat + 1);
        }
    });
    for (int round = 0; round < Rounds; ++round) {
        WaitForProgress(beats);
        output.Close(0);
        output.Open(0);
    }
    done.store(true);
    metronome.join();

    EXPECT_EQ(fake_.Calls("OutClose").size(), static_cast<std::size_t>(Rounds));
    EXPECT_GE(fake_.Sent(0).size(), static_cast<std::size_t>(2 * Rounds));
    EXPECT_EQ(CallsOnClosedHandles(), 0u);
    EXPECT_TRUE(Posted().empty()) << "a failure was reported";
}

TEST_F(PortClosing, AnInputClosedWhileMessagesArriveDeliversNothingAfterItsClose) {
    fake_.AddInputPort("Keys");
    TMidiInput& input = MidiInput();
    std::atomic<bool> closed{true};
    std::atomic<long> received{0}, late{0};
    input.OnMidiData = [&](int, uint8_t, uint8_t, uint8_t) {
        received.fetch_add(1);
        late.fetch_add(closed.load());
    };
    input.OnSysExData = [&](int, const std::vector<uint8_t>&) {
        received.fetch_add(1);
        late.fetch_add(closed.load());
    };
    std::vector<uint8_t> sysEx(SysExBufferSize + 100, 0x11);
    sysEx.front() = 0xF0;
    sysEx.back() = 0xF7;

    std::atomic<bool> done{false};
    std::thread driver([&] {
        while (!done.load()) {
            fake_.DeliverShort(0, {0x90, 60, 100});
            fake_.DeliverSysEx(0, sysEx);
        }
    });
    for (int round = 0; round < Rounds; ++round) {
        closed.store(false);
        input.Open(0);
        WaitForProgress(received);
        input.Close(0);
        closed.store(true);
    }
    done.store(true);
    driver.join();

    EXPECT_GE(received.load(), 2 * Rounds);
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(CallsOnClosedHandles(), 0u);
    for (const auto& call : fake_.Calls("InClose"))
        ASSERT_EQ(call.Result, platform::MidiNoError) << "a buffer was still queued";
    EXPECT_TRUE(Posted().empty()) << "a failure was reported";
}
