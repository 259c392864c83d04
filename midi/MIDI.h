#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DeviceList.h"
#include "platform/Messages.h"
#include "platform/midi/MidiSystem.h"

namespace midi {

// Window messages this layer posts to the main window.
constexpr uint32_t WM_MIDI_ERROR = platform::WM_USER + 1;       // 1025: result code; 0
constexpr uint32_t WM_MIDI_DATA_ERROR = platform::WM_USER + 3;  // 1027: port index; system parameter
constexpr uint32_t WM_MIDI_SYSEX_ERROR = platform::WM_USER + 4; // 1028: port index; system parameter

// The window that receives them (the main window); none until it exists, and the messages are dropped.
inline std::atomic<platform::TMessageTarget*> MidiMessageWindow{nullptr};

// The ports of one direction over the system's MIDI services. Every call's result is kept in
// MidiResult, and a failure is announced to the main window (WM_MIDI_ERROR); nothing raises.
class TMidiDevices {
public:
    explicit TMidiDevices(platform::TMidiSystem& system);
    virtual ~TMidiDevices() = default;
    TMidiDevices(const TMidiDevices&) = delete;
    TMidiDevices& operator=(const TMidiDevices&) = delete;

    // Threads: GUI.
    virtual void Open(int portIndex) = 0;
    virtual void Close(int portIndex) = 0;

    // The handle of an open port; none for a closed port or an index outside the list. Threads: any.
    platform::TMidiHandle GetHandle(int portIndex) const;
    // Threads: any.
    void ReportResult(platform::TMidiResult code);

    TDeviceList Devices;
    std::atomic<uint32_t> MidiResult{0};

protected:
    bool Listed(int portIndex) const;
    // The number of ports the services report; a count that does not fit an int is none.
    static uint32_t UsableCount(uint32_t count);

    platform::TMidiSystem& System;
};

// The output ports, numbered as the system numbers them.
class TMidiOutput : public TMidiDevices {
public:
    explicit TMidiOutput(platform::TMidiSystem& system = platform::MidiSystem());

    // A port outside the list that the system opens all the same is closed again.
    void Open(int portIndex) override;
    // Clears the handle first and closes the port once no send is using it any more.
    void Close(int portIndex) override;
    // One short message to an open port; a closed port is skipped. The index must lie inside the list
    // (platform::EListError otherwise). Threads: any.
    void Send(int portIndex, uint8_t status, uint8_t data1, uint8_t data2);
    // The same for a message due at `due`: where the services keep time (JACK) it goes out a fixed
    // latency after `due`, so the gaps between beats are exact. Threads: any.
    void SendAt(int portIndex, uint8_t status, uint8_t data1, uint8_t data2, platform::TMonotonicTime due);
    // Controller 120 (All Sound Off), value 0, on the channel 0 ... 15. Threads: any.
    void SendAllSoundOff(int portIndex, uint8_t channel);
};

constexpr std::size_t SysExBufferSize = 2048;

// The receive buffer of one input port: the system fills SysExBuffer through SysExHeader, and the
// chunks of one message gather in SysExStream.
struct TSysExData {
    TSysExData();
    TSysExData(const TSysExData&) = delete;
    TSysExData& operator=(const TSysExData&) = delete;

    std::vector<uint8_t> SysExStream;
    platform::TMidiHeader SysExHeader;
    std::array<uint8_t, SysExBufferSize> SysExBuffer{};
};

// What arrives at an input port is delivered on the system's MIDI thread: an ordinary thread, never
// a driver's real-time one, so the handlers may take locks (a send does).

// A short message arrived at an input port. Threads: the system's MIDI thread.
using TMidiDataEvent = std::function<void(int portIndex, uint8_t status, uint8_t data1, uint8_t data2)>;
// A whole system-exclusive message arrived. Threads: the system's MIDI thread.
using TSysExDataEvent = std::function<void(int portIndex, const std::vector<uint8_t>& stream)>;

// The input ports that answer their capability query; what arrives is handed to the events. Set the
// events before a port is opened.
class TMidiInput : public TMidiDevices {
public:
    explicit TMidiInput(platform::TMidiSystem& system = platform::MidiSystem());
    ~TMidiInput() override;

    void Open(int portIndex) override;
    void Close(int portIndex) override;
    // A receive buffer came back from the system. Threads: the system's MIDI thread (or the GUI thread
    // while Close resets the port).
    void HandleSysExData(int portIndex);

    TMidiDataEvent OnMidiData;
    TSysExDataEvent OnSysExData;
    std::vector<std::unique_ptr<TSysExData>> SysExData; // one per listed port

private:
    // The system's number of each listed port: a port left out of the list does not shift the ports
    // after it to a different system port.
    std::vector<uint32_t> systemPorts_;
};

// The system's input callback: instance = the port's list index. It hands what arrives to the shared
// input object (MidiInput()). Threads: the system's MIDI thread.
void MidiInCallback(platform::TMidiHandle handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                    uintptr_t param2);

} // namespace midi
