/*
 * Wraps the system's MIDI ports in two objects that open, close and use them by list index. Both
 * constructors fill Devices once; afterwards an entry's handle tells whether its port is open, and
 * sends and buffer returns borrow it through WithHandle so that Close can wait for them. Input
 * travels from MidiInCallback to the shared TMidiInput: short messages go straight to OnMidiData,
 * long ones through HandleSysExData, which gathers the chunks and queues the buffer again. Results
 * of system calls pass through ReportResult, which keeps the latest and posts failures.
 */
#include "MIDI.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "SharedDevices.h"

namespace midi {

namespace {

std::string ProductName(const platform::TMidiCaps& caps) {
    // A name that fills the whole field has no terminating zero, so the length is bounded by the
    // field.
    return std::string(caps.ProductName, strnlen(caps.ProductName, platform::MidiProductNameLength));
}

} // namespace

TMidiDevices::TMidiDevices(platform::TMidiSystem& system) : System(system) {}

uint32_t TMidiDevices::UsableCount(uint32_t count) {
    // Positions in the list are int: a reported 4294967295 gives 0, and the constructors' loops do
    // not run.
    return count > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? 0 : count;
}

bool TMidiDevices::Listed(int portIndex) const {
    return portIndex >= 0 && portIndex < Devices.Count();
}

platform::TMidiHandle TMidiDevices::GetHandle(int portIndex) const {
    // Checked first because Objects raises EListError outside the list, while Open and Close need
    // a plain answer for such an index.
    return Listed(portIndex) ? Devices.Objects(portIndex) : platform::NoMidiHandle;
}

void TMidiDevices::ReportResult(platform::TMidiResult code) {
    // Success is stored too, so MidiResult tells only about the latest call, not whether an
    // earlier one failed.
    MidiResult.store(code, std::memory_order_relaxed);
    if (code == platform::MidiNoError)
        return;
    char text[256];
    // The text itself is not used: a code the system cannot describe is kept in MidiResult but not
    // posted.
    if (System.InGetErrorText(code, text, sizeof text) == platform::MidiNoError)
        platform::PostMessage(MidiMessageWindow.load(std::memory_order_acquire), WM_MIDI_ERROR,
                              static_cast<intptr_t>(code), 0);
}

TMidiOutput::TMidiOutput(platform::TMidiSystem& system) : TMidiDevices(system) {
    const uint32_t count = UsableCount(System.OutGetNumDevs());
    for (uint32_t port = 0; port < count; ++port) {
        platform::TMidiCaps caps;
        ReportResult(System.OutGetDevCaps(port, caps));
        // Appended even when the query failed, so list positions stay the system's port numbers.
        Devices.Add(ProductName(caps));
    }
}

void TMidiOutput::Open(int portIndex) {
    if (GetHandle(portIndex) != platform::NoMidiHandle)
        return;
    platform::TMidiHandle handle = platform::NoMidiHandle;
    const platform::TMidiResult result = System.OutOpen(handle, static_cast<uint32_t>(portIndex));
    ReportResult(result);
    if (result != platform::MidiNoError)
        return;
    if (!Listed(portIndex)) {
        // A port outside the list has no entry to keep its handle: it would stay open unseen.
        ReportResult(System.OutClose(handle));
        return;
    }
    Devices.SetObjects(portIndex, handle);
}

void TMidiOutput::Close(int portIndex) {
    if (GetHandle(portIndex) == platform::NoMidiHandle)
        return;
    // The metronome thread and the MIDI input thread may have just taken the handle to send.
    const platform::TMidiHandle handle = Devices.Retire(portIndex);
    if (handle != platform::NoMidiHandle)
        ReportResult(System.OutClose(handle));
}

void TMidiOutput::Send(int portIndex, uint8_t status, uint8_t data1, uint8_t data2) {
    Devices.WithHandle(portIndex, [&](platform::TMidiHandle handle) {
        // Packed with the status in the lowest byte: 0x99, 76 and 127 become 0x7F4C99.
        ReportResult(System.OutShortMsg(handle, status + data1 * 256u + data2 * 65536u));
    });
}

void TMidiOutput::SendAt(int portIndex, uint8_t status, uint8_t data1, uint8_t data2,
                         platform::TMonotonicTime due) {
    Devices.WithHandle(portIndex, [&](platform::TMidiHandle handle) {
        ReportResult(System.OutShortMsgAt(handle, status + data1 * 256u + data2 * 65536u, due));
    });
}

void TMidiOutput::SendAllSoundOff(int portIndex, uint8_t channel) {
    // Keeps the status within one byte: channel 9 gives 0xB9, while 80 would reach 256 and wrap to
    // 0.
    if (channel > 255 - 0xB0)
        throw std::range_error("Range check error");
    Send(portIndex, static_cast<uint8_t>(0xB0 + channel), 120, 0);
}

TSysExData::TSysExData() {
    SysExHeader.Data = SysExBuffer.data();
    SysExHeader.BufferLength = SysExBufferSize;
}

TMidiInput::TMidiInput(platform::TMidiSystem& system) : TMidiDevices(system) {
    const uint32_t count = UsableCount(System.InGetNumDevs());
    for (uint32_t port = 0; port < count; ++port) {
        platform::TMidiCaps caps;
        const platform::TMidiResult result = System.InGetDevCaps(port, caps);
        ReportResult(result);
        if (result != platform::MidiNoError)
            continue;
        Devices.Add(ProductName(caps));
        // Allocated one by one: the header points into its own object, which therefore must stay
        // put while the vector grows.
        SysExData.push_back(std::make_unique<TSysExData>());
        // With system ports 0 and 2 answering and 1 failing, list index 1 maps to system port 2.
        systemPorts_.push_back(port);
    }
}

TMidiInput::~TMidiInput() = default;

void TMidiInput::Open(int portIndex) {
    if (GetHandle(portIndex) != platform::NoMidiHandle)
        return;
    const bool listed = Listed(portIndex);
    const uint32_t port =
        listed ? systemPorts_[static_cast<std::size_t>(portIndex)] : static_cast<uint32_t>(portIndex);
    platform::TMidiHandle handle = platform::NoMidiHandle;
    // The list index, not the system's port number, travels as the instance, since MidiInCallback
    // uses it to find the port's buffer and to name the port to the handlers.
    const platform::TMidiResult result =
        System.InOpen(handle, port, &MidiInCallback, static_cast<uintptr_t>(portIndex));
    ReportResult(result);
    if (result != platform::MidiNoError)
        return;
    if (!listed) {
        // A port outside the list has no entry to keep its handle: it would stay open unseen.
        ReportResult(System.InClose(handle));
        return;
    }
    // Stored before the start: HandleSysExData queues the buffer again only if it finds the
    // handle, so a long message handled earlier would use up the port's single buffer.
    Devices.SetObjects(portIndex, handle);
    platform::TMidiHeader& header = SysExData[static_cast<std::size_t>(portIndex)]->SysExHeader;
    // The header is reused from the previous opening; its old flags must not reach the prepare
    // call.
    header.Flags = 0;
    ReportResult(System.InPrepareHeader(handle, header));
    ReportResult(System.InAddBuffer(handle, header));
    ReportResult(System.InStart(handle));
}

void TMidiInput::Close(int portIndex) {
    const platform::TMidiHandle handle = GetHandle(portIndex);
    if (handle == platform::NoMidiHandle)
        return;
    platform::TMidiHeader& header = SysExData[static_cast<std::size_t>(portIndex)]->SysExHeader;
    ReportResult(System.InStop(handle));
    // No callback runs after the stop; the handle is cleared before the buffers come back, so none
    // is queued again.
    Devices.Retire(portIndex);
    // The reset makes the system return the queued buffer, which must happen before the header is
    // unprepared, and both before the handle is closed.
    ReportResult(System.InReset(handle));
    ReportResult(System.InUnprepareHeader(handle, header));
    ReportResult(System.InClose(handle));
}

void TMidiInput::HandleSysExData(int portIndex) {
    if (portIndex < 0 || static_cast<std::size_t>(portIndex) >= SysExData.size())
        return;
    TSysExData& data = *SysExData[static_cast<std::size_t>(portIndex)];
    platform::TMidiHeader& header = data.SysExHeader;
    const uint32_t recorded = header.BytesRecorded;
    // Buffers handed back by a reset carry nothing and are not queued again.
    if (recorded == 0)
        return;
    data.SysExStream.insert(data.SysExStream.end(), data.SysExBuffer.begin(),
                            data.SysExBuffer.begin() + std::min<std::size_t>(recorded, SysExBufferSize));
    // Without the done flag a chunk only gathers: 2048 bytes without it and then 952 with it reach
    // the handler as one stream of 3000.
    if (header.Flags & platform::MidiHeaderDone) {
        if (OnSysExData)
            OnSysExData(portIndex, data.SysExStream);
        data.SysExStream.clear();
    }
    // Zeroed so that a buffer returned unused by a reset is recognised as empty above.
    header.BytesRecorded = 0;
    Devices.WithHandle(portIndex, [&](platform::TMidiHandle handle) {
        ReportResult(System.InPrepareHeader(handle, header));
        ReportResult(System.InAddBuffer(handle, header));
    });
}

void MidiInCallback(platform::TMidiHandle, uint32_t message, uintptr_t instance, uintptr_t param1,
                    uintptr_t) {
    // Looks the object up without building it; before it exists or after it is freed, messages are
    // dropped.
    TMidiInput* input = CurrentMidiInput();
    if (!input)
        return;
    const int portIndex = static_cast<int>(instance);
    switch (message) {
    case platform::MIM_DATA:
        if (input->OnMidiData)
            input->OnMidiData(portIndex, static_cast<uint8_t>(param1), static_cast<uint8_t>(param1 >> 8),
                              static_cast<uint8_t>(param1 >> 16));
        break;
    case platform::MIM_LONGDATA:
        input->HandleSysExData(portIndex);
        break;
    case platform::MIM_ERROR:
        platform::PostMessage(MidiMessageWindow.load(std::memory_order_acquire), WM_MIDI_DATA_ERROR,
                              portIndex, static_cast<intptr_t>(param1));
        break;
    case platform::MIM_LONGERROR:
        platform::PostMessage(MidiMessageWindow.load(std::memory_order_acquire), WM_MIDI_SYSEX_ERROR,
                              portIndex, static_cast<intptr_t>(param1));
        break;
    default:
        break;
    }
}

} // namespace midi
