// The output device list and the matching of a stored name, on tables of made-up PortAudio devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OutputDevices.h"

using namespace engine;

namespace {

// PortAudio's order: the position is the device index.
const std::vector<TDeviceFacts> Machine = {
    {"ALSA", "HDA Intel PCH: ALC892 Analog (hw:0,0)", 8},
    {"ALSA", "HDA Intel PCH: ALC892 Digital (hw:0,1)", 2},
    {"ALSA", "USB Mic (hw:1,0)", 0},      // capture only
    {"ALSA", "Mono Speaker (hw:2,0)", 1}, // cannot play the stereo stream
    {"ALSA", "pulse", 32},
    {"ALSA", "default", 32},
    {"JACK Audio Connection Kit", "system", 2},
    {"ALSA", "pulse", 32},      // a second device of the same name
    {"OSS", "  /dev/dsp  ", 2}, // blanks a settings file would not keep
    {"ALSA", "Line\nbreak", 2}, // a name no line of the file can hold
};

TEST(OutputDeviceList, HoldsTheDevicesThatCanPlayTheStreamByName) {
    std::vector<std::pair<std::string, int>> listed;
    for (const TOutputDevice& device : PlayableOutputs(Machine))
        listed.emplace_back(device.Name, device.Index);
    const std::vector<std::pair<std::string, int>> expected = {
        {"ALSA: HDA Intel PCH: ALC892 Analog (hw:0,0)", 0},
        {"ALSA: HDA Intel PCH: ALC892 Digital (hw:0,1)", 1},
        {"ALSA: pulse", 4},
        {"ALSA: default", 5},
        {"JACK Audio Connection Kit: system", 6},
        {"OSS: /dev/dsp", 8},
    };
    EXPECT_EQ(listed, expected);
}

struct MatchCase {
    const char* Name;
    const char* Stored;
    int Index; // -1: not there, "Standard" plays
};

class StoredName : public ::testing::TestWithParam<MatchCase> {};

TEST_P(StoredName, FindsItsDeviceWhateverItsIndexToday) {
    const std::optional<int> index = FindOutputDevice(PlayableOutputs(Machine), GetParam().Stored);
    EXPECT_EQ(index.value_or(-1), GetParam().Index) << GetParam().Stored;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredName,
    ::testing::Values(MatchCase{"Jack", "JACK Audio Connection Kit: system", 6},
                      MatchCase{"FirstOfTwoAlike", "ALSA: pulse", 4},
                      MatchCase{"SecondCard", "ALSA: HDA Intel PCH: ALC892 Digital (hw:0,1)", 1},
                      MatchCase{"BlanksDropped", "OSS: /dev/dsp", 8}, MatchCase{"StandardIsNoDevice", "", -1},
                      MatchCase{"LetterCaseCounts", "JACK Audio Connection Kit: System", -1},
                      MatchCase{"HostApiWhole", "JACK: system", -1},
                      MatchCase{"NotTheDeviceAlone", "system", -1},
                      MatchCase{"CaptureOnly", "ALSA: USB Mic (hw:1,0)", -1},
                      MatchCase{"TooFewChannels", "ALSA: Mono Speaker (hw:2,0)", -1},
                      MatchCase{"UnpluggedSince", "ALSA: USB Audio (hw:3,0)", -1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OutputDeviceList, NamesCrossFromWorkerToWindowOneALine) {
    const std::vector<TOutputDevice> list = PlayableOutputs(Machine);
    std::vector<std::string> names;
    for (const TOutputDevice& device : list)
        names.push_back(device.Name);
    EXPECT_EQ(SplitNames(JoinedNames(list)), names);
    EXPECT_EQ(SplitNames(""), std::vector<std::string>{});
    EXPECT_EQ(SplitNames("a\n\nb\n"), (std::vector<std::string>{"a", "b"}));
}

} // namespace
