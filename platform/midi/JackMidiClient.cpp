/*
 * Opens MIDI inputs and outputs on a JACK server through one shared, counted client. On the GUI
 * side, opening a port takes a free slot, acquires the client, registers or reuses the slot's JACK
 * port, connects it and then publishes the port object in the slot. The process callback takes no
 * lock: each cycle it loads the atomic slots and runs whatever it finds there. Closing therefore
 * goes in a fixed order: empty the slot, wait for a later cycle to end, delete the object, and
 * only then give up its share of the client.
 */
#include "JackMidiClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <jack/jack.h>
#include <jack/midiport.h>

namespace platform {

namespace {

constexpr const char* ClientName = "Taktolino";
constexpr const char* ListingClientName = "Taktolino list";

// How long closing a port waits for what was queued to go out, and for a process call that may still
// use it; a server that stalls longer than that loses the rest.
constexpr auto DrainLimit = std::chrono::milliseconds(500);

// An unknown name gives no port and so false. `direction` is the remote port's own side as JACK
// sees it: a port we send to has JackPortIsInput.
bool IsMidiPort(jack_client_t* client, const std::string& name, unsigned long direction) {
    const jack_port_t* port = jack_port_by_name(client, name.c_str());
    return port && (jack_port_flags(port) & direction) &&
           std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0;
}

int64_t MonotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A reading of the server's clock closer than this to the monotonic one's tells their difference.
constexpr int64_t TightReadingUs = 20;

} // namespace

TJackMidiClient::TJackMidiClient() = default;

// The client is closed before the slots are emptied because closing ends the process callback,
// which would otherwise still be using the objects deleted here.
TJackMidiClient::~TJackMidiClient() {
    std::lock_guard lock(mutex_);
    if (client_)
        jack_client_close(client_);
    for (auto& slot : outputs_)
        delete slot.exchange(nullptr);
    for (auto& slot : inputs_)
        delete slot.exchange(nullptr);
}

// Borrows the open client if there is one, otherwise opens a temporary one; the result is empty
// when no server is running, since none is started for this.
std::vector<std::string> TJackMidiClient::ListPorts(bool sources) {
    std::lock_guard lock(mutex_);
    jack_client_t* client = client_;
    if (!client) {
        jack_status_t status{};
        client = jack_client_open(ListingClientName, JackNoStartServer, &status);
        if (!client)
            return {};
    }
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                            sources ? JackPortIsOutput : JackPortIsInput)) {
        // The colon ends the client part of a full port name, so another client whose name merely
        // begins with ours is still listed.
        const std::string own = clientName_ + ":";
        for (const char** port = ports; *port; ++port)
            if (!client_ || std::strncmp(*port, own.c_str(), own.size()) != 0)
                names.emplace_back(*port);
        jack_free(ports);
    }
    // Only the temporary client is closed here; the shared one belongs to the open ports.
    if (client != client_)
        jack_client_close(client);
    return names;
}

// Each success must be matched by one Release. A failure leaves the count at zero and no client
// behind.
TMidiResult TJackMidiClient::Acquire() {
    if (client_) {
        ++openPorts_;
        return MidiNoError;
    }
    jack_status_t status{};
    client_ = jack_client_open(ClientName, JackNoStartServer, &status);
    if (!client_)
        return MidiErrNoDriver;
    // The server may change the requested name to keep it unique, and ListPorts needs the actual
    // one to leave out our own ports.
    clientName_ = jack_get_client_name(client_);
    const uint32_t rate = jack_get_sample_rate(client_);
    grid_.SetSampleRate(rate);
    grid_.Reanchor(); // the server may have restarted since the last client
    // A reading fails when the thread is interrupted during it, hence the retries. This has to
    // happen before activation: from then on the process thread writes the same plain field.
    for (int tries = 0; tries < 100 && !MeasureServerClock(); ++tries) {
    }
    if (jack_set_process_callback(client_, &Process, this) != 0 || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
        return MidiErrFailed;
    }
    // One period plus the margin, in frames: 256 frames at 48000 Hz give 256 + 48000 * 5 / 1000 =
    // 496.
    latencyFrames_.store(jack_get_buffer_size(client_) + rate * MarginMs / 1000, std::memory_order_relaxed);
    openPorts_ = 1;
    return MidiNoError;
}

// Closing the client destroys its registered ports, so the kept pointers are cleared with it;
// otherwise the next AddPort would reuse a dead port. They are cleared after the close, when no
// process call reads them any more.
void TJackMidiClient::Release() {
    if (openPorts_ > 0 && --openPorts_ == 0 && client_) {
        jack_client_close(client_);
        client_ = nullptr;
        clientName_.clear();
        for (auto& kept : outputPorts_)
            kept.store(nullptr);
        inputPorts_.fill(nullptr);
        latencyFrames_.store(0, std::memory_order_relaxed);
    }
}

// Relaxed loads are enough because the slots are written only by the side that holds the mutex.
// Taking the lowest free slot makes a reopened port find the one kept there.
template <typename T> std::size_t TJackMidiClient::FreeSlot(const TSlots<T>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].load(std::memory_order_relaxed))
            return i;
    return slots.size();
}

// Slot 0 has no number and the others count from 2, so slot 1 of kind "out" ends in "out 2".
std::string TJackMidiClient::PortName(const char* kind, std::size_t slot) const {
    std::string name = std::string("Taktolino ") + kind;
    return slot == 0 ? name : name + " " + std::to_string(slot + 1);
}

// On success the acquired share of the client stays with the port until it is closed. A full table
// is refused before Acquire, so that path has nothing to release.
TMidiResult TJackMidiClient::AddPort(const std::string& remote, bool output, std::size_t slot,
                                     jack_port_t*& port) {
    port = nullptr;
    if (slot == MaxPorts)
        return MidiErrAllocated;
    if (const TMidiResult result = Acquire(); result != MidiNoError)
        return result;
    TMidiResult result = MidiNoError;
    jack_port_t* registered = output ? outputPorts_[slot].load() : inputPorts_[slot];
    if (!IsMidiPort(client_, remote, output ? JackPortIsInput : JackPortIsOutput))
        result = MidiErrBadDeviceId;
    else if (!registered && !(registered = jack_port_register(
                                  client_, PortName(output ? "out" : "in", slot).c_str(),
                                  JACK_DEFAULT_MIDI_TYPE, output ? JackPortIsOutput : JackPortIsInput, 0)))
        result = MidiErrFailed;
    else {
        // Stored before connecting, so that if the connection fails while other ports are open,
        // the registered port stays with its slot for the next try.
        if (output)
            outputPorts_[slot].store(registered);
        else
            inputPorts_[slot] = registered;
        const std::string own = jack_port_name(registered);
        const int connected = output ? jack_connect(client_, own.c_str(), remote.c_str())
                                     : jack_connect(client_, remote.c_str(), own.c_str());
        // EEXIST means the two ports are already connected, which is the state wanted here.
        if (connected != 0 && connected != EEXIST)
            result = MidiErrFailed;
        else
            port = registered;
    }
    if (result != MidiNoError)
        Release();
    return result;
}

TMidiResult TJackMidiClient::OpenOutput(const std::string& destination, TJackMidiOut*& opened) {
    opened = nullptr;
    std::lock_guard lock(mutex_);
    const std::size_t slot = FreeSlot(outputs_);
    jack_port_t* port = nullptr;
    if (const TMidiResult result = AddPort(destination, true, slot, port); result != MidiNoError)
        return result;
    opened = new TJackMidiOut(port, latencyFrames_.load(std::memory_order_relaxed));
    // Published last: from this store on the process thread may use the object, so it must be
    // fully built.
    outputs_[slot].store(opened);
    return MidiNoError;
}

TMidiResult TJackMidiClient::OpenInput(const std::string& source, TJackMidiIn::TSink sink,
                                       TJackMidiIn*& opened) {
    opened = nullptr;
    std::lock_guard lock(mutex_);
    const std::size_t slot = FreeSlot(inputs_);
    jack_port_t* port = nullptr;
    if (const TMidiResult result = AddPort(source, false, slot, port); result != MidiNoError)
        return result;
    opened = new TJackMidiIn(port, std::move(sink));
    inputs_[slot].store(opened);
    return MidiNoError;
}

void TJackMidiClient::WaitForCycle() {
    // A process call that began before the slot was emptied has the number `begun` or lower; the next
    // one saw the slot empty (and cleared a kept output's buffer).
    const uint64_t begun = cyclesBegun_.load();
    const auto limit = std::chrono::steady_clock::now() + DrainLimit;
    // With 7 calls begun, the wait goes on while the ended count is 7 or less and stops at 8, a
    // call that started after the slot was emptied.
    while (cyclesEnded_.load() <= begun && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The result tells the caller whether it may delete the port and release the client; a pointer
// found in no slot changes nothing.
template <typename T> bool TJackMidiClient::Detach(TSlots<T>& slots, T* port) {
    for (auto& slot : slots) {
        if (slot.load() != port)
            continue;
        slot.store(nullptr);
        WaitForCycle();
        jack_port_disconnect(client_, port->Port()); // kept registered: see the class
        return true;
    }
    return false;
}

void TJackMidiClient::CloseOutput(TJackMidiOut* port) {
    if (!port)
        return;
    // What was sent last (All Sound Off when the click stops) still goes out.
    const auto limit = std::chrono::steady_clock::now() + DrainLimit;
    // Drained while still in its slot, because the process thread sends only for ports it finds
    // there, and before locking, so the mutex is not held during this wait. `port` must still be
    // open, as it is read before the slots are searched.
    while (!port->Drained() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(mutex_);
    if (Detach(outputs_, port)) {
        delete port;
        Release();
    }
}

void TJackMidiClient::CloseInput(TJackMidiIn* port) {
    if (!port)
        return;
    std::lock_guard lock(mutex_);
    if (Detach(inputs_, port)) {
        delete port;
        Release();
    }
}

// The server's clock may not be the monotonic one (it is on Linux, but a server may choose another):
// due times are moved over by the difference, taken from a reading that was not interrupted.
bool TJackMidiClient::MeasureServerClock() {
    const int64_t before = MonotonicMicroseconds();
    const auto server = static_cast<int64_t>(jack_get_time());
    const int64_t after = MonotonicMicroseconds();
    if (after - before > TightReadingUs)
        return false;
    // The server's reading is taken to lie midway between the two others: 1000 and 1010 around
    // 5006 give 5006 - 1005 = 4001. With the limit of 20 the error stays within about 10
    // microseconds.
    serverMinusMonotonic_ = server - (before + after) / 2;
    return true;
}

int TJackMidiClient::Process(uint32_t frames, void* self) {
    auto* client = static_cast<TJackMidiClient*>(self);
    // Numbered before any slot is read: otherwise a call that had already loaded an old pointer
    // could end WaitForCycle without having seen the slot empty.
    const uint64_t cycle = client->cyclesBegun_.fetch_add(1) + 1;
    const uint32_t cycleStart = jack_last_frame_time(client->client_);
    // Repeated each cycle to follow drift between the clocks; a reading that fails leaves the
    // previous difference in use.
    client->MeasureServerClock();
    // Turns a due time in monotonic nanoseconds into the server's microseconds, then into its
    // frame count.
    const auto estimate = [client](int64_t dueNs) {
        return jack_time_to_frames(client->client_,
                                   static_cast<jack_time_t>(dueNs / 1000 + client->serverMinusMonotonic_));
    };
    for (std::size_t i = 0; i < MaxPorts; ++i) {
        if (TJackMidiOut* out = client->outputs_[i].load())
            out->Process(cycleStart, frames, client->grid_, estimate);
        else if (jack_port_t* kept = client->outputPorts_[i].load())
            jack_midi_clear_buffer(jack_port_get_buffer(kept, frames));
    }
    for (auto& slot : client->inputs_)
        if (TJackMidiIn* in = slot.load())
            in->Process(frames);
    // Sequentially consistent with the slots' loads above: see WaitForCycle.
    client->cyclesEnded_.store(cycle);
    return 0;
}

} // namespace platform
