// The metronome thread's MIDI beats reaching the ports through the program's wiring.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeMidiFixture.h"
#include "app/MidiClickWiring.h"
#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"
#include "engine/ThreadManager.h"

using namespace miditest;
using namespace std::chrono;

TEST_F(FakeMidiFixture, EveryBeatOnTheTimerSendsTheClickToTheTickedPorts) {
    AddOutputs({"Synth", "Unticked"});
    midi::MidiOutput().Open(0);
    midi::MidiOutput().Open(1);
    // Port 1 is open as well but not ticked, so its empty record at the end shows that an open
    // port alone gets no click.
    midi::MidiOutputSelection().SetTicked(0, true);
    app::InstallMidiClick();

    engine::ResetMetronomeState();
    engine::Set(engine::BPM, 250);
    engine::Set(engine::BeatsPerBar, 3);
    engine::Set(engine::ClickDevice, engine::cdMidi);
    engine::Set(engine::MetronomeRunning, true);
    {
        engine::TNewThreadManager manager;
        engine::TTaktolinoPortaudioThread thread(manager, &engine::AudioStreamCallback, true);
        thread.Resume();
        // At 250 beats a minute a beat falls every 240 ms, so four beats of two messages pass in
        // about a second; the ten seconds merely keep a silent timer from hanging the test.
        const auto limit = steady_clock::now() + seconds(10);
        while (fake_.Sent(0).size() < 8 && steady_clock::now() < limit)
            std::this_thread::sleep_for(milliseconds(5));
        engine::Set(engine::MetronomeRunning, false);
        thread.Suspend();
    }
    app::UninstallMidiClick();
    engine::ResetMetronomeState();

    // Read once the thread object has gone out of scope. More than eight messages may have
    // arrived; the loop below looks at the first eight.
    const std::vector<uint32_t> sent = fake_.Sent(0);
    ASSERT_GE(sent.size(), 8u);
    const uint32_t accent[] = {Packed(153, 76, 127), Packed(137, 77, 90)};
    const uint32_t plain[] = {Packed(153, 77, 90), Packed(137, 76, 64)};
    // With three beats to the bar, beats 0 and 3 carry the accent; beat 3 is checked at sent[6]
    // and sent[7].
    const uint32_t* expected[] = {accent, plain, plain, accent};
    for (std::size_t beat = 0; beat < 4; ++beat) {
        EXPECT_EQ(sent[2 * beat], expected[beat][0]) << "beat " << beat;
        EXPECT_EQ(sent[2 * beat + 1], expected[beat][1]) << "beat " << beat;
    }
    EXPECT_TRUE(fake_.Sent(1).empty());
}
