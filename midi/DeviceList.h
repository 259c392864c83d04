#pragma once

#include <atomic>
#include <deque>
#include <string>

#include "platform/midi/MidiSystem.h"

namespace midi {

// The ports of one direction in list order: each port's product name and, while it is open, its
// handle. Names are added while the owner is built; handles are read by the threads that send while
// the GUI thread opens and closes, hence one atomic per entry. An index outside the list raises
// platform::EListError.
class TDeviceList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Strings(int index) const;
    platform::TMidiHandle Objects(int index) const;
    void SetObjects(int index, platform::TMidiHandle handle);
    // Threads: GUI, while the owner is built.
    void Add(const std::string& name);

private:
    struct TEntry {
        explicit TEntry(const std::string& name) : Name(name) {}
        std::string Name;
        std::atomic<platform::TMidiHandle> Handle{platform::NoMidiHandle};
    };
    const TEntry& At(int index) const;

    std::deque<TEntry> entries_;
};

} // namespace midi
