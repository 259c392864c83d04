/*
 * Stands in for the system's MIDI services in memory, so that a test can script each outcome and
 * read back what was asked. Most calls take the mutex, pass through the script, which logs them
 * and may fail or throw, and then act on the tables of ports and open handles. Input calls go one
 * step further and let the port's own state decide the result. Deliveries from the test look up an
 * open input by port number and hand it the bytes. The log, the script and the tables share one
 * non-recursive mutex, so the private helpers differ in whether they expect it to be held.
 */
#include "FakeMidiSystem.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

// A port's number is its position in the list, so the first name added becomes port 0. Nothing
// removes names, so numbers stay valid.
void TFakeMidiSystem::AddOutputPort(const std::string& name) {
    std::lock_guard lock(mutex_);
    outputs_.push_back(name);
}

void TFakeMidiSystem::AddInputPort(const std::string& name) {
    std::lock_guard lock(mutex_);
    inputs_.push_back(name);
}

void TFakeMidiSystem::Fail(const std::string& call, TMidiResult code, std::optional<uint32_t> port) {
    std::lock_guard lock(mutex_);
    // Clearing matches the exact key: clearing port 2 leaves a failure set for all ports in force,
    // and port 2 then falls back to that one. A scripted raise is kept in a separate map and is
    // not cleared here.
    if (code == MidiNoError)
        failures_.erase({call, port});
    else
        failures_[{call, port}] = code;
}

void TFakeMidiSystem::Raise(const std::string& call, std::optional<uint32_t> port) {
    std::lock_guard lock(mutex_);
    raises_[{call, port}] = true;
}

// Expects the caller to hold the mutex, which lets callers go on to amend the newest entry through
// calls_.back().
void TFakeMidiSystem::Record(const std::string& call, uint32_t port, TMidiResult result, uint32_t message,
                             std::optional<TMonotonicTime> due) {
    calls_.push_back({call, port, message, result, due});
}

// Runs with the mutex held by the caller. A raise wins over a failure code and is logged as
// MidiErrFailed before the throw, so the log also shows calls that never returned.
TMidiResult TFakeMidiSystem::Scripted(const std::string& call, uint32_t port, uint32_t message,
                                      std::optional<TMonotonicTime> due) {
    if (raises_.count({call, port}) || raises_.count({call, std::nullopt})) {
        Record(call, port, MidiErrFailed, message, due);
        throw std::runtime_error("scripted failure of " + call);
    }
    TMidiResult result = MidiNoError;
    // The entry for this port takes precedence over the one for all ports. With code A set for all
    // and B for port 2, a call on port 2 gets B and one on port 1 gets A.
    if (auto found = failures_.find({call, port}); found != failures_.end())
        result = found->second;
    else if (auto any = failures_.find({call, std::nullopt}); any != failures_.end())
        result = any->second;
    Record(call, port, result, message, due);
    return result;
}

TMidiResult TFakeMidiSystem::Caps(const char* call, const std::vector<std::string>& names, uint32_t port,
                                  TMidiCaps& caps) {
    std::lock_guard lock(mutex_);
    caps = {};
    if (const TMidiResult failure = Scripted(call, port))
        return failure;
    // Scripted has just logged the call as successful; under the same lock the last entry is still
    // that call, so its result is corrected and returned at once.
    if (port >= names.size())
        return calls_.back().Result = MidiErrBadDeviceId;
    // Copies at most MidiProductNameLength bytes, cutting longer names. The structure was cleared
    // above, so a shorter name is followed by zeros.
    std::memcpy(caps.ProductName, names[port].data(), std::min(names[port].size(), MidiProductNameLength));
    return MidiNoError;
}

uint32_t TFakeMidiSystem::OutGetNumDevs() {
    std::lock_guard lock(mutex_);
    Record("OutGetNumDevs", 0, MidiNoError);
    // The override changes only the reported number. With one port added and a count of 3, opening
    // port 2 still gives MidiErrBadDeviceId.
    return outputCount_.value_or(static_cast<uint32_t>(outputs_.size()));
}

TMidiResult TFakeMidiSystem::OutGetDevCaps(uint32_t port, TMidiCaps& caps) {
    return Caps("OutGetDevCaps", outputs_, port, caps);
}

TMidiResult TFakeMidiSystem::OutOpen(TMidiHandle& handle, uint32_t port) {
    std::lock_guard lock(mutex_);
    // Cleared before the script runs, so a failing or raising open leaves the caller no stale
    // handle.
    handle = NoMidiHandle;
    if (const TMidiResult failure = Scripted("OutOpen", port))
        return failure;
    if (port >= outputs_.size())
        return calls_.back().Result = MidiErrBadDeviceId;
    // Numbers are not reused after a close, so an old handle is not mistaken for a newer opening.
    // The same port may be open under several handles.
    const uintptr_t value = nextHandle_++;
    openOutputs_[value] = port;
    handle = static_cast<TMidiHandle>(value);
    return MidiNoError;
}

TMidiResult TFakeMidiSystem::OutClose(TMidiHandle handle) {
    std::lock_guard lock(mutex_);
    const auto found = openOutputs_.find(static_cast<uintptr_t>(handle));
    if (found == openOutputs_.end()) {
        // An unknown handle has no port to look up, so port 0 is logged and the script is not
        // consulted.
        Record("OutClose", 0, MidiErrInvalidHandle);
        return MidiErrInvalidHandle;
    }
    // A scripted failure returns before the erase, so the port stays open and the close can be
    // tried again.
    if (const TMidiResult failure = Scripted("OutClose", found->second))
        return failure;
    openOutputs_.erase(found);
    return MidiNoError;
}

TMidiResult TFakeMidiSystem::OutShortMsg(TMidiHandle handle, uint32_t message) {
    std::lock_guard lock(mutex_);
    const auto found = openOutputs_.find(static_cast<uintptr_t>(handle));
    if (found == openOutputs_.end()) {
        Record("OutShortMsg", 0, MidiErrInvalidHandle, message);
        return MidiErrInvalidHandle;
    }
    return Scripted("OutShortMsg", found->second, message);
}

// Nothing is delayed: the due time is only logged. Scripts set for "OutShortMsg" apply here too.
TMidiResult TFakeMidiSystem::OutShortMsgAt(TMidiHandle handle, uint32_t message, TMonotonicTime due) {
    std::lock_guard lock(mutex_);
    const auto found = openOutputs_.find(static_cast<uintptr_t>(handle));
    if (found == openOutputs_.end()) {
        Record("OutShortMsg", 0, MidiErrInvalidHandle, message, due);
        return MidiErrInvalidHandle;
    }
    return Scripted("OutShortMsg", found->second, message, due);
}

std::vector<uint32_t> TFakeMidiSystem::Sent(uint32_t port) const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> sent;
    for (const TCall& call : calls_)
        if (call.Name == "OutShortMsg" && call.Port == port && call.Result == MidiNoError)
            sent.push_back(call.Message);
    return sent;
}

bool TFakeMidiSystem::IsOpen(bool input, uint32_t port) const {
    std::lock_guard lock(mutex_);
    if (input)
        return std::any_of(openInputs_.begin(), openInputs_.end(),
                           [&](const auto& open) { return open.second.Port == port; });
    return std::any_of(openOutputs_.begin(), openOutputs_.end(),
                       [&](const auto& open) { return open.second == port; });
}

std::vector<TFakeMidiSystem::TCall> TFakeMidiSystem::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<TFakeMidiSystem::TCall> TFakeMidiSystem::Calls(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<TCall> named;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(named),
                 [&](const TCall& call) { return call.Name == name; });
    return named;
}

uint32_t TFakeMidiSystem::InGetNumDevs() {
    std::lock_guard lock(mutex_);
    Record("InGetNumDevs", 0, MidiNoError);
    return static_cast<uint32_t>(inputs_.size());
}

TMidiResult TFakeMidiSystem::InGetDevCaps(uint32_t port, TMidiCaps& caps) {
    return Caps("InGetDevCaps", inputs_, port, caps);
}

TMidiResult TFakeMidiSystem::InOpen(TMidiHandle& handle, uint32_t port, TMidiInProc callback,
                                    uintptr_t instance) {
    std::lock_guard lock(mutex_);
    handle = NoMidiHandle;
    if (const TMidiResult failure = Scripted("InOpen", port))
        return failure;
    if (port >= inputs_.size())
        return calls_.back().Result = MidiErrBadDeviceId;
    if (!callback)
        return calls_.back().Result = MidiErrInvalidParam;
    auto state = std::make_shared<TMidiInPort>(callback, instance);
    // Read before the state is moved into the table, since the moved-from pointer would be null.
    handle = state->Handle();
    openInputs_[static_cast<uintptr_t>(handle)] = TInput{port, std::move(state)};
    return MidiNoError;
}

// Takes no lock itself, because InputCall already holds it; `port` is left untouched when the
// handle is unknown.
TMidiInPort* TFakeMidiSystem::Input(TMidiHandle handle, uint32_t& port) {
    const auto found = openInputs_.find(static_cast<uintptr_t>(handle));
    if (found == openInputs_.end())
        return nullptr;
    port = found->second.Port;
    return found->second.State.get();
}

std::shared_ptr<TMidiInPort> TFakeMidiSystem::InputByPort(uint32_t port) {
    std::lock_guard lock(mutex_);
    for (auto& [value, input] : openInputs_)
        if (input.Port == port)
            return input.State;
    return nullptr;
}

// The scripted result of an input call, else what the port's own state answers. The step runs without
// the lock: Reset calls back into the layer, which adds buffers again.
template <typename Step>
TMidiResult TFakeMidiSystem::InputCall(const std::string& call, TMidiHandle handle, Step step) {
    TMidiInPort* state = nullptr;
    {
        std::lock_guard lock(mutex_);
        uint32_t port = 0;
        state = Input(handle, port);
        if (!state) {
            Record(call, 0, MidiErrInvalidHandle);
            return MidiErrInvalidHandle;
        }
        if (const TMidiResult failure = Scripted(call, port))
            return failure;
    }
    const TMidiResult result = step(*state);
    std::lock_guard lock(mutex_);
    // The step may have logged further calls, so the last entry need not be this one. If InReset
    // is followed by two InAddBuffer entries, the search from the end passes both and updates
    // InReset.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->Name == call) {
            it->Result = result;
            break;
        }
    return result;
}

TMidiResult TFakeMidiSystem::InPrepareHeader(TMidiHandle handle, TMidiHeader& header) {
    return InputCall("InPrepareHeader", handle, [&](TMidiInPort& port) { return port.Prepare(header); });
}

TMidiResult TFakeMidiSystem::InAddBuffer(TMidiHandle handle, TMidiHeader& header) {
    return InputCall("InAddBuffer", handle, [&](TMidiInPort& port) { return port.AddBuffer(header); });
}

TMidiResult TFakeMidiSystem::InUnprepareHeader(TMidiHandle handle, TMidiHeader& header) {
    return InputCall("InUnprepareHeader", handle, [&](TMidiInPort& port) { return port.Unprepare(header); });
}

TMidiResult TFakeMidiSystem::InStart(TMidiHandle handle) {
    return InputCall("InStart", handle, [](TMidiInPort& port) { return port.Start(); });
}

TMidiResult TFakeMidiSystem::InStop(TMidiHandle handle) {
    return InputCall("InStop", handle, [](TMidiInPort& port) { return port.Stop(); });
}

TMidiResult TFakeMidiSystem::InReset(TMidiHandle handle) {
    return InputCall("InReset", handle, [](TMidiInPort& port) { return port.Reset(); });
}

TMidiResult TFakeMidiSystem::InClose(TMidiHandle handle) {
    const TMidiResult result =
        InputCall("InClose", handle, [](TMidiInPort& port) { return port.CanClose(); });
    // The entry goes only once the port state agrees to close; a refusal or scripted failure
    // leaves the handle usable.
    if (result == MidiNoError) {
        std::lock_guard lock(mutex_);
        openInputs_.erase(static_cast<uintptr_t>(handle));
    }
    return result;
}

bool TFakeMidiSystem::DeliverShort(uint32_t port, const std::vector<uint8_t>& bytes) {
    // The shared pointer keeps the state alive if the port is closed meanwhile. The mutex is
    // already released, so code run by the delivery can call back into this class. The return
    // value tells only that the port was open.
    const std::shared_ptr<TMidiInPort> state = InputByPort(port);
    if (state)
        state->DeliverShort(bytes.data(), bytes.size());
    return state != nullptr;
}

bool TFakeMidiSystem::DeliverSysEx(uint32_t port, const std::vector<uint8_t>& bytes) {
    const std::shared_ptr<TMidiInPort> state = InputByPort(port);
    if (state)
        state->DeliverSysEx(bytes.data(), bytes.size());
    return state != nullptr;
}

bool TFakeMidiSystem::DeliverError(uint32_t port, uint32_t message, uintptr_t param) {
    const std::shared_ptr<TMidiInPort> state = InputByPort(port);
    if (state)
        state->DeliverError(message, param);
    return state != nullptr;
}

} // namespace platform
