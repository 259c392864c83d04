#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi/MidiInPort.h"
#include "platform/midi/MidiSystem.h"

namespace platform {

// MIDI services for tests: named ports, calls that fail with a chosen result code or raise, input that
// the test delivers, and a record of every call in order. Calls are named after the interface
// ("OutOpen", "InAddBuffer", ...). Threads: any.
class TFakeMidiSystem : public TMidiSystem {
public:
    struct TCall {
        std::string Name;
        uint32_t Port = 0;    // the system's port number the call was about
        uint32_t Message = 0; // OutShortMsg only
        TMidiResult Result = MidiNoError;
        // A timed short message (OutShortMsgAt, recorded as OutShortMsg): when it was due.
        std::optional<TMonotonicTime> Due;
    };

    void AddOutputPort(const std::string& name);
    void AddInputPort(const std::string& name);
    // Overrides the number of output ports OutGetNumDevs reports.
    void SetOutputCount(uint32_t count) { outputCount_ = count; }
    // From now on the named call fails with `code` (for one port, or all); MidiNoError clears it.
    void Fail(const std::string& call, TMidiResult code, std::optional<uint32_t> port = {});
    // From now on the named call raises std::runtime_error (for one port, or all).
    void Raise(const std::string& call, std::optional<uint32_t> port = {});

    // Input arriving at an open input port, by system port number; false when the port is not open.
    // Any thread may deliver while the port is being closed.
    bool DeliverShort(uint32_t port, const std::vector<uint8_t>& bytes);
    bool DeliverSysEx(uint32_t port, const std::vector<uint8_t>& bytes);
    bool DeliverError(uint32_t port, uint32_t message, uintptr_t param);

    std::vector<TCall> Calls() const;
    std::vector<TCall> Calls(const std::string& name) const;
    // The short messages that reached the output port, in order.
    std::vector<uint32_t> Sent(uint32_t port) const;
    bool IsOpen(bool input, uint32_t port) const;

    uint32_t OutGetNumDevs() override;
    TMidiResult OutGetDevCaps(uint32_t port, TMidiCaps& caps) override;
    TMidiResult OutOpen(TMidiHandle& handle, uint32_t port) override;
    TMidiResult OutClose(TMidiHandle handle) override;
    TMidiResult OutShortMsg(TMidiHandle handle, uint32_t message) override;
    TMidiResult OutShortMsgAt(TMidiHandle handle, uint32_t message, TMonotonicTime due) override;

    uint32_t InGetNumDevs() override;
    TMidiResult InGetDevCaps(uint32_t port, TMidiCaps& caps) override;
    TMidiResult InOpen(TMidiHandle& handle, uint32_t port, TMidiInProc callback, uintptr_t instance) override;
    TMidiResult InPrepareHeader(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InAddBuffer(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InUnprepareHeader(TMidiHandle handle, TMidiHeader& header) override;
    TMidiResult InStart(TMidiHandle handle) override;
    TMidiResult InStop(TMidiHandle handle) override;
    TMidiResult InReset(TMidiHandle handle) override;
    TMidiResult InClose(TMidiHandle handle) override;

private:
    struct TInput {
        uint32_t Port = 0;
        std::shared_ptr<TMidiInPort> State; // shared with a delivery in progress
    };

    // Applies the script to a call and records it; returns the scripted failure or MidiNoError.
    TMidiResult Scripted(const std::string& call, uint32_t port, uint32_t message = 0,
                         std::optional<TMonotonicTime> due = {});
    void Record(const std::string& call, uint32_t port, TMidiResult result, uint32_t message = 0,
                std::optional<TMonotonicTime> due = {});
    TMidiResult Caps(const char* call, const std::vector<std::string>& names, uint32_t port, TMidiCaps& caps);
    // The open input port of a handle, its number in `port`; null for a handle that is not open.
    TMidiInPort* Input(TMidiHandle handle, uint32_t& port);
    std::shared_ptr<TMidiInPort> InputByPort(uint32_t port);
    template <typename Step> TMidiResult InputCall(const std::string& call, TMidiHandle handle, Step step);

    mutable std::mutex mutex_;
    std::vector<std::string> outputs_;
    std::vector<std::string> inputs_;
    std::optional<uint32_t> outputCount_;
    std::map<std::pair<std::string, std::optional<uint32_t>>, TMidiResult> failures_;
    std::map<std::pair<std::string, std::optional<uint32_t>>, bool> raises_;
    std::vector<TCall> calls_;
    std::map<uintptr_t, uint32_t> openOutputs_; // handle -> port
    std::map<uintptr_t, TInput> openInputs_;
    uintptr_t nextHandle_ = 1;
};

} // namespace platform
