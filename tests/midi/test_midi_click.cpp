// The MIDI click messages, the silencing and stop messages and the input forwarding, over fake ports.
#include <gtest/gtest.h>

#include "FakeMidiFixture.h"
#include "midi/MidiClick.h"

#include <chrono>
#include <optional>

using namespace midi;
using namespace miditest;

namespace {

using TSent = std::vector<std::pair<uint32_t, uint32_t>>;

// Three open output ports, of which the test ticks some.
class ClickMessages : public FakeMidiFixture {
protected:
    // All three ports are open before a test starts, so a port that is absent from Sent() was left
    // out because of its tick, or because the test closed it.
    void SetUp() override {
        FakeMidiFixture::SetUp();
        AddOutputs({"Port 0", "Port 1", "Port 2"});
        for (int i = 0; i < 3; ++i)
            MidiOutput().Open(i);
    }

    // Adds ticks to the shared selection and returns that same object, so the call can stand
    // directly in an argument list. Earlier ticks stay set.
    TPortSelection& Tick(std::initializer_list<int> ports) {
        for (int port : ports)
            MidiOutputSelection().SetTicked(port, true);
        return MidiOutputSelection();
    }
};

// One beat and the two packed messages it must produce. Empty braces for Notes take the defaults
// of TClickNotes, which the first two cases pin down: 76 at velocity 127 and 77 at 90.
struct BeatCase {
    const char* Name;
    bool Accent;
    TClickNotes Notes;
    uint32_t On;
    uint32_t Off;
};

// GoogleTest finds this overload by argument lookup and prints the name in a failure; without it
// the struct would be shown as raw bytes.
void PrintTo(const BeatCase& c, std::ostream* os) {
    *os << c.Name;
}

class BeatClick : public ClickMessages, public ::testing::WithParamInterface<BeatCase> {};

} // namespace

TEST_P(BeatClick, StrikesItsNoteAndReleasesTheOtherOnEveryTickedPortAscending) {
    const BeatCase& c = GetParam();
    // The due time lies ahead of the call, so a message stamped with the moment of sending would
    // not compare equal.
    const platform::TMonotonicTime due = platform::TMonotonicClock::now() + std::chrono::milliseconds(7);
    SendMidiClick(MidiOutput(), Tick({0, 2}), c.Accent, c.Notes, due);
    // Port 1 is open but not ticked and must stay out. On each port the strike comes before the
    // release.
    EXPECT_EQ(Sent(), (TSent{{0, c.On}, {0, c.Off}, {2, c.On}, {2, c.Off}}));
    // Both messages of the beat carry its due time, so that JACK places them on its frame.
    for (const auto& call : fake_.Calls("OutShortMsg"))
        EXPECT_EQ(call.Due, std::optional(due)) << std::hex << call.Message;
    EXPECT_TRUE(Posted().empty());
}

// Status 153 is note-on and 137 note-off, both on channel 10. An accent releases the other note at
// that note's own velocity (90, or 50 with the other notes), while a plain beat releases the
// accent note at a fixed 64, even where its strike velocity is 100.
INSTANTIATE_TEST_SUITE_P(
    Beats, BeatClick,
    ::testing::Values(
        BeatCase{"Accent", true, {}, Packed(153, 76, 127), Packed(137, 77, 90)},
        BeatCase{"Plain", false, {}, Packed(153, 77, 90), Packed(137, 76, 64)},
        BeatCase{"AccentOtherNotes", true, {42, 56, 100, 50}, Packed(153, 42, 100), Packed(137, 56, 50)},
        BeatCase{"PlainOtherNotes", false, {42, 56, 100, 50}, Packed(153, 56, 50), Packed(137, 42, 64)}),
    [](const auto& info) { return std::string(info.param.Name); });

struct VoiceCase {
    const char* Name;
    TClickVoice Voice;
    TClickNotes Notes;
    TSent Sent; // on port 1, the one ticked
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
    *os << c.Name;
}

class VoiceClick : public ClickMessages, public ::testing::WithParamInterface<VoiceCase> {};

// The practice rhythm's voices: accent and normal as the beat click, a group accent the high note
// softer (three quarters of its velocity, rounded), a subdivision its own note alone.
TEST_P(VoiceClick, SendsTheVoicesNoteAtItsVelocity) {
    const VoiceCase& c = GetParam();
    const platform::TMonotonicTime due = platform::TMonotonicClock::now() + std::chrono::milliseconds(3);
    SendMidiVoiceClick(MidiOutput(), Tick({1}), c.Voice, c.Notes, due);
    for (const auto& call : fake_.Calls("OutShortMsg"))
        EXPECT_EQ(call.Due, std::optional(due)) << std::hex << call.Message;
    EXPECT_EQ(Sent(), c.Sent);
}

// The group velocities pin the rounding: 127 gives 95.25 and so 95, 101 gives 75.75 and so 76
// where truncation would give 75, and 1 gives 0.75 and so 1. A zero there would turn the note-on
// into a note-off. The fifth and sixth values of the notes are the subdivision's note and
// velocity, 37 and 70 by default; that voice sends no release.
INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceClick,
    ::testing::Values(
        VoiceCase{"Accent", TClickVoice::Accent, {}, {{1, Packed(153, 76, 127)}, {1, Packed(137, 77, 90)}}},
        VoiceCase{"Normal", TClickVoice::Normal, {}, {{1, Packed(153, 77, 90)}, {1, Packed(137, 76, 64)}}},
        VoiceCase{"Group", TClickVoice::Group, {}, {{1, Packed(153, 76, 95)}, {1, Packed(137, 77, 90)}}},
        VoiceCase{"GroupOddVelocity",
                  TClickVoice::Group,
                  {76, 77, 101, 90},
                  {{1, Packed(153, 76, 76)}, {1, Packed(137, 77, 90)}}},
        VoiceCase{"GroupNeverSilent",
                  TClickVoice::Group,
                  {76, 77, 1, 90},
                  {{1, Packed(153, 76, 1)}, {1, Packed(137, 77, 90)}}},
        VoiceCase{"SubdivisionSideStick", TClickVoice::Subdivision, {}, {{1, Packed(153, 37, 70)}}},
        VoiceCase{"SubdivisionOwnNote",
                  TClickVoice::Subdivision,
                  {76, 77, 127, 90, 42, 55},
                  {{1, Packed(153, 42, 55)}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClickMessages, TickedButClosedPortIsSkipped) {
    // The tick on port 1 remains, so the sender has to look at the open state too, and has to go
    // on to port 2 after the gap.
    MidiOutput().Close(1);
    SendMidiClick(MidiOutput(), Tick({0, 1, 2}), true, {}, platform::TMonotonicClock::now());
    EXPECT_EQ(Sent(), (TSent{{0, Packed(153, 76, 127)},
                             {0, Packed(137, 77, 90)},
                             {2, Packed(153, 76, 127)},
                             {2, Packed(137, 77, 90)}}));
}

TEST_F(ClickMessages, SilenceSendsAllSoundOffToEachTickedPortHighestFirst) {
    SilenceMidiOutputs(MidiOutput(), Tick({0, 2}));
    // 185 is a control change on channel 10 and controller 120 is All Sound Off. The order runs
    // from port 2 down to 0, the reverse of the beat click's.
    EXPECT_EQ(Sent(), (TSent{{2, Packed(185, 120, 0)}, {0, Packed(185, 120, 0)}}));
}

// MidiOutput tells whether MIDI is the chosen click output; Ticked lists the ports selected before
// the stop.
struct StopCase {
    const char* Name;
    bool MidiOutput;
    std::vector<int> Ticked;
    TSent Expected;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.Name;
}

class StopMessages : public ClickMessages, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMessages, EndBothClickNotesOnPort0) {
    TPortSelection& ticked = MidiOutputSelection();
    for (int port : GetParam().Ticked)
        ticked.SetTicked(port, true);
    // Notes 70 and 71 differ from the defaults 76 and 77, which shows that the messages follow the
    // arguments.
    StopMidiClick(MidiOutput(), ticked, GetParam().MidiOutput, 70, 71);
    EXPECT_EQ(Sent(), GetParam().Expected);
}

// A note-on with velocity 0 ends a note. With MIDI output the ticked ports are silenced first and
// the two note ends follow; with audio output the note ends go out alone. Port 0 gets them even
// when port 2 is the one ticked.
INSTANTIATE_TEST_SUITE_P(
    Outputs, StopMessages,
    ::testing::Values(
        StopCase{"MidiOutput",
                 true,
                 {0, 1},
                 {{1, Packed(185, 120, 0)},
                  {0, Packed(185, 120, 0)},
                  {0, Packed(153, 70, 0)},
                  {0, Packed(153, 71, 0)}}},
        StopCase{"AudioOutput", false, {0, 1}, {{0, Packed(153, 70, 0)}, {0, Packed(153, 71, 0)}}},
        StopCase{"AudioOutputPort0Unticked", false, {2}, {{0, Packed(153, 70, 0)}, {0, Packed(153, 71, 0)}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClickMessages, StopSkipsPort0WhenItIsClosed) {
    // Port 0 is ticked yet closed, so both its All Sound Off and the two note ends must be
    // missing, while port 1 is still silenced.
    MidiOutput().Close(0);
    StopMidiClick(MidiOutput(), Tick({0, 1}), true, 76, 77);
    EXPECT_EQ(Sent(), (TSent{{1, Packed(185, 120, 0)}}));
}

TEST_F(ClickMessages, InputIsForwardedToTickedPortsHighestFirstExceptActiveSensing) {
    TPortSelection& ticked = Tick({0, 2});
    // 254 is active sensing, which a keyboard may repeat several times a second; it must leave no
    // trace in Sent().
    ForwardMidiInput(MidiOutput(), ticked, 0, 254, 0, 0);
    ForwardMidiInput(MidiOutput(), ticked, 0, 0xB0, 7, 100);
    EXPECT_EQ(Sent(), (TSent{{2, Packed(0xB0, 7, 100)}, {0, Packed(0xB0, 7, 100)}}));
}

TEST_F(FakeMidiFixture, WithoutOutputPortsNothingIsSentAndNothingRaises) {
    TMidiOutput& output = MidiOutput();
    ASSERT_EQ(output.Devices.Count(), 0);
    // A selection built for more ports than the list holds must not lead the loops past the list.
    TPortSelection wider(2);
    wider.SetTicked(0, true);
    wider.SetTicked(1, true);
    // The shared selection covers the case of no ports at all, the wider one the case where ticks
    // 0 and 1 have no port behind them.
    const std::vector<const TPortSelection*> selections = {&MidiOutputSelection(), &wider};
    for (const TPortSelection* ticked : selections) {
        EXPECT_NO_THROW({
            SendMidiClick(output, *ticked, true, {}, platform::TMonotonicClock::now());
            SendMidiClick(output, *ticked, false, {}, platform::TMonotonicClock::now());
            SilenceMidiOutputs(output, *ticked);
            StopMidiClick(output, *ticked, true, 76, 77);
            ForwardMidiInput(output, *ticked, 0, 153, 76, 127);
        });
    }
    EXPECT_TRUE(fake_.Calls("OutShortMsg").empty());
}
