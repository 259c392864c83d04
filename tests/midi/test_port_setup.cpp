// Which output ports are ticked and opened at start-up, and the closing of every port at the end.
#include <gtest/gtest.h>

#include "FakeMidiFixture.h"
#include "midi/PortSetup.h"
#include "platform/Dialogs.h"

using namespace midi;
using namespace miditest;

namespace {

// Opens and closes the output ports through the shared devices on top of fake services, then
// compares two views: the ticks in the selection and what the fake holds open. The two can differ,
// since a port may be ticked and yet fail to open. An error raised inside a service call ends the
// loop and shows in a dialog, while a failure returned as a result is posted as a message and the
// loop goes on.
class PortSetup : public FakeMidiFixture {
protected:
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int i = 0; i < MidiOutputSelection().Count(); ++i)
            ticks.push_back(MidiOutputSelection().Ticked(i));
        return ticks;
    }
    std::vector<bool> Open() {
        std::vector<bool> open;
        for (int i = 0; i < MidiOutput().Devices.Count(); ++i)
            open.push_back(fake_.IsOpen(false, static_cast<uint32_t>(i)));
        return open;
    }

    platform::TScriptedDialogs dialogs_;
    // Declared after dialogs_ because members are destroyed in reverse order: the guard goes
    // first, while the dialogs it refers to still exist.
    platform::TDialogsGuard guard_{dialogs_};
};

struct SetupCase {
    const char* Name;
    std::vector<std::string> Ports;
    std::vector<bool> Chosen;
};

void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.Name;
}

class StartUpPorts : public PortSetup, public ::testing::WithParamInterface<SetupCase> {};

} // namespace

TEST_P(StartUpPorts, TickAndOpenAllButTheSoftwareSynthsOfSeveral) {
    AddOutputs(GetParam().Ports);
    OpenMidiOutputs(MidiOutput(), MidiOutputSelection());
    EXPECT_EQ(Ticks(), GetParam().Chosen);
    EXPECT_EQ(Open(), GetParam().Chosen);
    EXPECT_TRUE(dialogs_.Texts().empty());
    EXPECT_TRUE(Posted().empty());
}

// A software synth is chosen when it is the only port and passed over when there are others. The
// last case shows that the whole name must match: lower case or a trailing space makes it an
// ordinary port, so only the second of the four is left out.
INSTANTIATE_TEST_SUITE_P(
    Ports, StartUpPorts,
    ::testing::Values(
        SetupCase{"None", {}, {}}, SetupCase{"OnlyTheSynth", {"Microsoft GS Wavetable Synth"}, {true}},
        SetupCase{"OnlyTheSwSynth", {"Microsoft GS Wavetable SW Synth"}, {true}},
        SetupCase{"SynthAndHardware", {"Microsoft GS Wavetable Synth", "USB MIDI Interface"}, {false, true}},
        SetupCase{"NamesCompareExactly",
                  {"USB MIDI Interface", "Microsoft GS Wavetable SW Synth", "microsoft gs wavetable synth",
                   "Microsoft GS Wavetable Synth "},
                  {true, false, true, true}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PortSetup, AnErrorEndsTheLoopWithItsPortInTheMessage) {
    AddOutputs({"A", "B", "C"});
    fake_.Raise("OutOpen", 1);
    OpenMidiOutputs(MidiOutput(), MidiOutputSelection());
    EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"Fatal ERROR  while trying to open MIDI Port 1"});
    // Port 1 is ticked before its open raises the error, so B is ticked but not open. C is never
    // reached, hence two OutOpen calls.
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Open(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(fake_.Calls("OutOpen").size(), 2u);
}

TEST_F(PortSetup, APortThatFailsToOpenIsTickedAllTheSame) {
    AddOutputs({"A", "B"});
    // Here the open returns an error code instead of raising one, so the loop carries on and B
    // still opens.
    fake_.Fail("OutOpen", platform::MidiErrAllocated, 0);
    OpenMidiOutputs(MidiOutput(), MidiOutputSelection());
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(Open(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(dialogs_.Texts().empty());
    EXPECT_EQ(Posted(), (std::vector<std::vector<intptr_t>>{{WM_MIDI_ERROR, platform::MidiErrAllocated, 0}}));
}

TEST_F(PortSetup, ClosingUnticksAndClosesEveryPort) {
    AddOutputs({"A", "B", "C"});
    OpenMidiOutputs(MidiOutput(), MidiOutputSelection());
    CloseMidiPorts(MidiOutput(), &MidiOutputSelection());
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Open(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(dialogs_.Texts().empty());
}

TEST_F(PortSetup, AnErrorWhileClosingEndsTheLoopWithItsPortInTheMessage) {
    AddOutputs({"A", "B", "C"});
    OpenMidiOutputs(MidiOutput(), MidiOutputSelection());
    // Set only after the ports are open. A closes, B raises the error, and the loop ends there,
    // leaving both B and C open.
    fake_.Raise("OutClose", 1);
    CloseMidiPorts(MidiOutput(), &MidiOutputSelection());
    EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"Fatal ERROR  while trying to close MIDI Port 1"});
    EXPECT_EQ(Open(), (std::vector<bool>{false, true, true}));
}
