/*
 * Builds the shared input, output and selection on first request and keeps them in atomic
 * pointers, so that other threads can look up a finished object.
 */
#include "SharedDevices.h"

#include <atomic>

namespace midi {

namespace {
std::atomic<TMidiInput*> sharedInput{nullptr};
std::atomic<TMidiOutput*> sharedOutput{nullptr};
std::atomic<TPortSelection*> sharedSelection{nullptr};

// Loading and storing are separate steps: two threads asking first at once would each build an
// object, hence the building on one thread.
template <typename T, typename Make> T& Shared(std::atomic<T*>& shared, Make make) {
    T* object = shared.load(std::memory_order_acquire);
    if (!object) {
        object = make();
        shared.store(object, std::memory_order_release);
    }
    return *object;
}
} // namespace

TMidiInput& MidiInput() {
    return Shared(sharedInput, [] { return new TMidiInput(); });
}

TMidiOutput& MidiOutput() {
    return Shared(sharedOutput, [] { return new TMidiOutput(); });
}

TPortSelection& MidiOutputSelection() {
    // Builds the output first if needed, so the number of ticks matches its ports.
    return Shared(sharedSelection, [] { return new TPortSelection(MidiOutput().Devices.Count()); });
}

TMidiInput* CurrentMidiInput() {
    return sharedInput.load(std::memory_order_acquire);
}

void FreeMidiDevices() {
    delete sharedSelection.exchange(nullptr);
    // The pointer is cleared before the object is deleted, so CurrentMidiInput finds none
    // meanwhile.
    delete sharedInput.exchange(nullptr);
    delete sharedOutput.exchange(nullptr);
}

} // namespace midi
