// The MIDI device layer over fake system services: lists, handles, result codes and input events.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "FakeMidiFixture.h"
#include "platform/Exceptions.h"

using namespace midi;
using namespace miditest;
using platform::TFakeMidiSystem;

namespace {

class DeviceLayer : public FakeMidiFixture {
protected:
    // Both directions share the base type, so one test body can run for inputs and outputs.
    TMidiDevices& Direction(bool input) {
        if (input)
            return MidiInput();
        return MidiOutput();
    }
};

struct OutOfListCase {
    bool Input;
    int Index;
};

// GoogleTest finds this overload through the argument's type and prints, for example, "input -1"
// for a failing case.
void PrintTo(const OutOfListCase& c, std::ostream* os) {
    *os << (c.Input ? "input " : "output ") << c.Index;
}

class HandleOutsideTheList : public DeviceLayer, public ::testing::WithParamInterface<OutOfListCase> {};

} // namespace

// Each direction has two open ports, so 0 and 1 are valid and 2 is the first index beyond. Looking
// up or closing an index outside the list is quiet, unlike sending to one.
TEST_P(HandleOutsideTheList, IsNoneAndRaisesNothing) {
    AddOutputs({"A", "B"});
    fake_.AddInputPort("In A");
    fake_.AddInputPort("In B");
    TMidiDevices& devices = Direction(GetParam().Input);
    devices.Open(0);
    devices.Open(1);
    // Without an open port here, "no handle" below would prove nothing about the index.
    ASSERT_NE(devices.GetHandle(1), platform::NoMidiHandle);

    platform::TMidiHandle handle{};
    EXPECT_NO_THROW(handle = devices.GetHandle(GetParam().Index));
    EXPECT_EQ(handle, platform::NoMidiHandle);
    EXPECT_NO_THROW(devices.Close(GetParam().Index));
}

// Besides the neighbours -1 and 2, the ends of the int range are tried, where arithmetic on the
// index could overflow.
INSTANTIATE_TEST_SUITE_P(Indices, HandleOutsideTheList,
                         ::testing::Values(OutOfListCase{false, -1}, OutOfListCase{false, 2},
                                           OutOfListCase{false, INT_MIN}, OutOfListCase{false, INT_MAX},
                                           OutOfListCase{true, -1}, OutOfListCase{true, 2}));

TEST_F(DeviceLayer, SendToAClosedPortSendsNothingAndKeepsTheLastResult) {
    AddOutputs({"A", "B"});
    // The last argument limits the failure to port 1: the first port opens and the second does
    // not. MidiResult then holds the second call's code, which a send to the closed port must not
    // overwrite.
    fake_.Fail("OutOpen", platform::MidiErrAllocated, 1);
    TMidiOutput& output = MidiOutput();
    output.Open(0);
    output.Open(1);
    ASSERT_EQ(output.MidiResult.load(), platform::MidiErrAllocated);

    output.Send(1, 153, 76, 127);

    EXPECT_TRUE(fake_.Calls("OutShortMsg").empty());
    EXPECT_EQ(output.MidiResult.load(), platform::MidiErrAllocated);
}

// An index outside the list raises an error even though a closed port inside it is silently
// skipped. Nothing may reach the system before the error.
TEST_F(DeviceLayer, SendOutsideTheListRaisesTheListIndexError) {
    AddOutputs({"A"});
    MidiOutput().Open(0);
    EXPECT_THROW(MidiOutput().Send(1, 153, 76, 127), platform::EListError);
    EXPECT_THROW(MidiOutput().Send(-1, 153, 76, 127), platform::EListError);
    EXPECT_TRUE(fake_.Calls("OutShortMsg").empty());
}

struct PackingCase {
    const char* Name;
    std::function<void(TMidiOutput&)> Send;
    uint32_t Expected;
};

void PrintTo(const PackingCase& c, std::ostream* os) {
    *os << c.Name;
}

class ShortMessage : public DeviceLayer, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(ShortMessage, TravelsAsOnePackedMessage) {
    AddOutputs({"A"});
    MidiOutput().Open(0);
    GetParam().Send(MidiOutput());
    EXPECT_EQ(fake_.Sent(0), std::vector<uint32_t>{GetParam().Expected});
    EXPECT_TRUE(Posted().empty());
}

// 153, 76 and 127 are 0x99, 0x4C and 0x7F, with the status in the lowest byte, hence 0x7F4C99. All
// sound off is status 0xB0 plus the zero-based channel, then data byte 120 (0x78): channel index 9
// gives 0xB9.
INSTANTIATE_TEST_SUITE_P(
    Messages, ShortMessage,
    ::testing::Values(
        PackingCase{"NoteOn", [](TMidiOutput& o) { o.Send(0, 153, 76, 127); }, 0x7F4C99},
        PackingCase{"AllSoundOffChannel10", [](TMidiOutput& o) { o.SendAllSoundOff(0, 9); }, 0x0078B9},
        PackingCase{"AllSoundOffChannel1", [](TMidiOutput& o) { o.SendAllSoundOff(0, 0); }, 0x0078B0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The status is 176 plus the channel. 79 gives 255, the last value that fits a byte, and 80 would
// give 256. There is no check against the 16 MIDI channels, so 79 is really sent, with status
// 0xFF.
TEST_F(DeviceLayer, AllSoundOffOnAChannelBeyondAByteIsARangeError) {
    AddOutputs({"A"});
    MidiOutput().Open(0);
    EXPECT_NO_THROW(MidiOutput().SendAllSoundOff(0, 79));
    EXPECT_THROW(MidiOutput().SendAllSoundOff(0, 80), std::range_error);
    EXPECT_EQ(fake_.Sent(0), std::vector<uint32_t>{Packed(0xFF, 120, 0)});
}

struct FailureCase {
    const char* Name;
    const char* Call;
    platform::TMidiResult Code;
    bool Posted; // the services have a text for the code
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.Call << " " << c.Code;
}

class FailingCall : public DeviceLayer, public ::testing::WithParamInterface<FailureCase> {};

// Open, send and close all run, whichever call fails, and the failure must be posted exactly once.
// After a failed open, the send and the close must add no further message.
TEST_P(FailingCall, IsKeptAndPostedWithItsCode) {
    const FailureCase& c = GetParam();
    AddOutputs({"A"});
    fake_.Fail(c.Call, c.Code);
    TMidiOutput& output = MidiOutput();
    EXPECT_NO_THROW({
        output.Open(0);
        output.Send(0, 153, 76, 127);
        output.Close(0);
    });

    const auto posted = Posted();
    if (c.Posted)
        EXPECT_EQ(posted, (std::vector<std::vector<intptr_t>>{{WM_MIDI_ERROR, c.Code, 0}}));
    else
        EXPECT_TRUE(posted.empty());
    // The failing call must really have been made; otherwise the case that expects no message
    // would pass without testing anything.
    EXPECT_EQ(fake_.Calls(c.Call).back().Result, c.Code);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCall,
    ::testing::Values(FailureCase{"Caps", "OutGetDevCaps", platform::MidiErrNoDriver, true},
                      FailureCase{"Open", "OutOpen", platform::MidiErrAllocated, true},
                      FailureCase{"ShortMessage", "OutShortMsg", platform::MidiErrNotReady, true},
                      FailureCase{"Close", "OutClose", platform::MidiErrInvalidHandle, true},
                      FailureCase{"CodeWithoutText", "OutShortMsg", 12345, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeviceLayer, FailedOpenLeavesThePortClosed) {
    AddOutputs({"A"});
    fake_.Fail("OutOpen", platform::MidiErrAllocated);
    MidiOutput().Open(0);
    EXPECT_EQ(MidiOutput().GetHandle(0), platform::NoMidiHandle);
    EXPECT_EQ(MidiOutput().MidiResult.load(), platform::MidiErrAllocated);
    // Setting the result to MidiNoError ends the failure, so the same port can be opened on a
    // second try, and the old error code is replaced.
    fake_.Fail("OutOpen", platform::MidiNoError);
    MidiOutput().Open(0);
    EXPECT_NE(MidiOutput().GetHandle(0), platform::NoMidiHandle);
    EXPECT_EQ(MidiOutput().MidiResult.load(), platform::MidiNoError);
}

// An output's list index is also its system port number. A port whose query fails therefore stays
// in the list with an empty name, so that index 1 still opens port 1.
TEST_F(DeviceLayer, OutputPortWhoseQueryFailedKeepsItsPlace) {
    AddOutputs({"First", "Second"});
    fake_.Fail("OutGetDevCaps", platform::MidiErrNoDriver, 0);
    TMidiOutput& output = MidiOutput();
    ASSERT_EQ(output.Devices.Count(), 2);
    EXPECT_EQ(output.Devices.Strings(0), "");
    EXPECT_EQ(output.Devices.Strings(1), "Second");
    output.Open(1);
    EXPECT_TRUE(fake_.IsOpen(false, 1));
}

// The full name has 41 characters, of which the first 32 are kept.
TEST_F(DeviceLayer, ProductNameIsCutToTheCapabilityField) {
    AddOutputs({"JACK client with a long name:and its port"});
    EXPECT_EQ(MidiOutput().Devices.Strings(0), "JACK client with a long name:and");
}

// 0x80000000 is one more than the largest int. The count is taken as zero, so no port is queried.
TEST_F(DeviceLayer, PortCountBeyondAnIntCountsAsNone) {
    fake_.SetOutputCount(0x80000000u);
    EXPECT_EQ(MidiOutput().Devices.Count(), 0);
    EXPECT_TRUE(fake_.Calls("OutGetDevCaps").empty());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DeviceLayer, NoOutputPortGivesAnEmptyListAndNoReport) {
    EXPECT_EQ(MidiOutput().Devices.Count(), 0);
    EXPECT_EQ(MidiInput().Devices.Count(), 0);
    EXPECT_EQ(MidiOutput().MidiResult.load(), 0u);
    EXPECT_TRUE(Posted().empty());
}

// Inputs differ from outputs: a port whose query fails is dropped, so list index and system port
// can part. Here index 0 is port 0 and index 1 is port 2. SysExData has one entry per listed port,
// not per system port.
TEST_F(DeviceLayer, InputPortWhoseCapabilitiesFailIsLeftOutAndTheOthersKeepTheirPorts) {
    fake_.AddInputPort("Keys");
    fake_.AddInputPort("Broken");
    fake_.AddInputPort("Pads");
    fake_.Fail("InGetDevCaps", platform::MidiErrNoDriver, 1);
    TMidiInput& input = MidiInput();

    ASSERT_EQ(input.Devices.Count(), 2);
    EXPECT_EQ(input.Devices.Strings(0), "Keys");
    EXPECT_EQ(input.Devices.Strings(1), "Pads");
    EXPECT_EQ(input.SysExData.size(), 2u);
    EXPECT_EQ(Posted(), (std::vector<std::vector<intptr_t>>{{WM_MIDI_ERROR, platform::MidiErrNoDriver, 0}}));

    // "Pads" is listed second but is the system's port 2.
    input.Open(1);
    EXPECT_TRUE(fake_.IsOpen(true, 2));
    EXPECT_FALSE(fake_.IsOpen(true, 1));
}

namespace {

// The system has ports "Keys" and "Hidden"; the list shows only "Keys".
class OpeningOutsideTheList : public DeviceLayer, public ::testing::WithParamInterface<bool> {
protected:
    // The second port is hidden in two ways: an input by a failing query, an output by a system
    // count lowered to 1. Both leave port 1 open to the system's calls but missing from the list.
    void SetUp() override {
        DeviceLayer::SetUp();
        if (GetParam()) {
            fake_.AddInputPort("Keys");
            fake_.AddInputPort("Hidden");
            fake_.Fail("InGetDevCaps", platform::MidiErrNoDriver, 1);
        } else {
            AddOutputs({"Keys", "Hidden"});
            fake_.SetOutputCount(1);
        }
        ASSERT_EQ(Direction(GetParam()).Devices.Count(), 1);
        // Posted() delivers what is waiting but never empties the window's record, so both steps
        // are needed to forget the failed query.
        Posted();
        window_.Messages.clear();
    }
};

} // namespace

// The list has no entry to keep the new handle in, so the port must be closed again at once or it
// would stay open. MidiResult ends up with the result of that close, which is why a failing close
// shows after a successful open.
TEST_P(OpeningOutsideTheList, ClosesWhatTheSystemOpenedAndReportsTheResult) {
    const bool input = GetParam();
    const std::string prefix = input ? "In" : "Out";
    TMidiDevices& devices = Direction(input);

    EXPECT_NO_THROW(devices.Open(1)); // the system has a port 1, the list has not
    EXPECT_EQ(fake_.Calls(prefix + "Open").size(), 1u);
    EXPECT_FALSE(fake_.IsOpen(input, 1));
    ASSERT_EQ(fake_.Calls(prefix + "Close").size(), 1u);
    EXPECT_EQ(devices.MidiResult.load(), platform::MidiNoError);

    fake_.Fail(prefix + "Close", platform::MidiErrNotReady);
    EXPECT_NO_THROW(devices.Open(1));
    EXPECT_EQ(devices.MidiResult.load(), platform::MidiErrNotReady) << "the failed close is reported";
    EXPECT_EQ(Posted(), (std::vector<std::vector<intptr_t>>{{WM_MIDI_ERROR, platform::MidiErrNotReady, 0}}));

    EXPECT_NO_THROW(devices.Open(5)); // no such port at all
    EXPECT_EQ(devices.MidiResult.load(), platform::MidiErrBadDeviceId);
    // None of these opens may leave its handle in the one entry the list does have.
    EXPECT_EQ(devices.GetHandle(0), platform::NoMidiHandle);
}

INSTANTIATE_TEST_SUITE_P(Directions, OpeningOutsideTheList, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Input" : "Output"); });

namespace {

// Keeps the input calls that open, run or close a port. The two queries are left out because they
// belong to building the list, not to the order under test.
std::vector<std::string> Names(const std::vector<TFakeMidiSystem::TCall>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls)
        if (call.Name.rfind("In", 0) == 0 && call.Name != "InGetNumDevs" && call.Name != "InGetDevCaps")
            names.push_back(call.Name);
    return names;
}

class InputPort : public DeviceLayer {
protected:
    // The broken first port makes "Keys" list index 0 but system port 1, so a test notices when
    // the two numbers are mixed up. Both handlers are in place before the port opens.
    void SetUp() override {
        DeviceLayer::SetUp();
        fake_.AddInputPort("Broken");
        fake_.AddInputPort("Keys");
        fake_.Fail("InGetDevCaps", platform::MidiErrNoDriver, 0);
        MidiInput().OnMidiData = [this](int port, uint8_t status, uint8_t data1, uint8_t data2) {
            data_.push_back({port, status, data1, data2});
        };
        MidiInput().OnSysExData = [this](int port, const std::vector<uint8_t>& stream) {
            sysEx_.push_back({port, stream});
        };
        Posted(); // the failed query of "Broken"
        window_.Messages.clear();
        MidiInput().Open(0); // "Keys", the system's port 1
    }

    std::vector<std::vector<int>> data_;
    std::vector<std::pair<int, std::vector<uint8_t>>> sysEx_;
};

} // namespace

// The buffer is prepared and queued before input starts. On closing, the reset hands it back
// before it is unprepared, and the port closes last.
TEST_F(InputPort, OpensWithItsBufferQueuedAndClosesInOrder) {
    EXPECT_EQ(Names(fake_.Calls()),
              (std::vector<std::string>{"InOpen", "InPrepareHeader", "InAddBuffer", "InStart"}));
    EXPECT_EQ(fake_.Calls("InOpen")[0].Port, 1u);

    MidiInput().Close(0);
    EXPECT_EQ(Names(fake_.Calls()),
              (std::vector<std::string>{"InOpen", "InPrepareHeader", "InAddBuffer", "InStart", "InStop",
                                        "InReset", "InUnprepareHeader", "InClose"}));
    // The only failure allowed is the query of port 0 that SetUp arranged; every other recorded
    // call must have succeeded.
    for (const auto& call : fake_.Calls())
        EXPECT_EQ(call.Result, call.Name == "InGetDevCaps" && call.Port == 0 ? platform::MidiErrNoDriver
                                                                             : platform::MidiNoError)
            << call.Name;
    EXPECT_FALSE(fake_.IsOpen(true, 1));
    EXPECT_EQ(MidiInput().GetHandle(0), platform::NoMidiHandle);
    EXPECT_TRUE(sysEx_.empty()) << "the buffer handed back by the reset carries nothing";
    EXPECT_TRUE(Posted().empty());
}

// The bytes arrive on system port 1 and are reported for list index 0. A one-byte message such as
// 254 gets zeros for the missing data bytes.
TEST_F(InputPort, ShortMessagesReachOnMidiDataWithTheListIndex) {
    ASSERT_TRUE(fake_.DeliverShort(1, {153, 76, 127}));
    ASSERT_TRUE(fake_.DeliverShort(1, {254}));
    EXPECT_EQ(data_, (std::vector<std::vector<int>>{{0, 153, 76, 127}, {0, 254, 0, 0}}));
}

// The posted message carries the list index 0, not system port 1, and the parameter unchanged.
// MIM_OPEN is no error and posts nothing.
TEST_F(InputPort, ErrorsOfTheSystemArePostedWithPortAndParameter) {
    fake_.DeliverError(1, platform::MIM_ERROR, 0x123456);
    fake_.DeliverError(1, platform::MIM_LONGERROR, 77);
    fake_.DeliverError(1, platform::MIM_OPEN, 1);
    EXPECT_EQ(Posted(), (std::vector<std::vector<intptr_t>>{{WM_MIDI_DATA_ERROR, 0, 0x123456},
                                                            {WM_MIDI_SYSEX_ERROR, 0, 77}}));
    EXPECT_TRUE(data_.empty());
}

TEST_F(InputPort, NothingArrivesAfterClose) {
    MidiInput().Close(0);
    EXPECT_FALSE(fake_.DeliverShort(1, {153, 76, 127}));
    EXPECT_TRUE(data_.empty());
}

class SysExMessage : public InputPort, public ::testing::WithParamInterface<std::size_t> {};

// The remainder of 127 keeps the filling between 0 and 126, so no byte inside looks like a status
// byte. The short second message shows that nothing of the first is left in the stream.
TEST_P(SysExMessage, ArrivesWholeOnceAndTheBufferGoesBack) {
    std::vector<uint8_t> message(GetParam());
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i % 127);
    message.front() = 0xF0;
    message.back() = 0xF7;
    const std::vector<uint8_t> second = {0xF0, 1, 2, 3, 0xF7};

    ASSERT_TRUE(fake_.DeliverSysEx(1, message));
    ASSERT_TRUE(fake_.DeliverSysEx(1, second));

    ASSERT_EQ(sysEx_.size(), 2u);
    EXPECT_EQ(sysEx_[0].first, 0);
    EXPECT_EQ(sysEx_[0].second, message);
    EXPECT_EQ(sysEx_[1].second, second);
    // The size is divided by the buffer size and rounded up, plus one chunk for the short second
    // message. With a 2048-byte buffer, 5000 bytes take 3 chunks, so 4 in all; the buffer queued
    // on opening makes 5 InAddBuffer calls.
    const std::size_t chunks = (message.size() + SysExBufferSize - 1) / SysExBufferSize + 1;
    EXPECT_EQ(fake_.Calls("InAddBuffer").size(), 1 + chunks);
    EXPECT_TRUE(MidiInput().SysExData[0]->SysExStream.empty());
    EXPECT_TRUE(Posted().empty());
}

// The sizes run from a message with a single data byte to several buffers' worth, with 2047, 2048
// and 2049 around one boundary and 4096 as an exact multiple of 2048.
INSTANTIATE_TEST_SUITE_P(Sizes, SysExMessage, ::testing::Values(3, 2047, 2048, 2049, 4096, 5000));
