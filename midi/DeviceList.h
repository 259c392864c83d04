#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/midi/MidiSystem.h"

namespace midi {

// The ports of one direction in list order: each port's product name and, while it is open, its
// handle. Names are added while the owner is built; handles are used by the threads that send while
// the GUI thread opens and closes, hence one atomic per entry, and a count of the calls that hold the
// handle so that a port is closed only once none does. An index outside the list raises
// platform::EListError.
class TDeviceList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Strings(int index) const;
    platform::TMidiHandle Objects(int index) const;
    void SetObjects(int index, platform::TMidiHandle handle);
    // Threads: GUI, while the owner is built.
    void Add(const std::string& name);

    // Calls use(handle) when the port is open, and holds the handle against Retire meanwhile.
    // Threads: any.
    template <typename Use> void WithHandle(int index, Use use) const;
    // Clears the handle, waits until no WithHandle holds it any more, and gives it back for closing.
    // The wait lasts one call to the system at most. Threads: GUI.
    platform::TMidiHandle Retire(int index);

private:
    struct TEntry {
        explicit TEntry(const std::string& name) : Name(name) {}
        std::string Name;
        std::atomic<platform::TMidiHandle> Handle{platform::NoMidiHandle};
        // Holders count on the side of the current epoch; Retire turns the epoch and waits only for
        // the side that may hold the old handle, however many holders come meanwhile.
        mutable std::atomic<uint32_t> Epoch{0};
        mutable std::atomic<uint32_t> Holders[2] = {0, 0};
    };

    // Counts a holder for its lifetime.
    class THold {
    public:
        explicit THold(const TEntry& entry);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        static void Leave(const TEntry& entry, uint32_t side);
        const TEntry& entry_;
        uint32_t side_ = 0;
    };

    const TEntry& At(int index) const;

    std::deque<TEntry> entries_;
};

template <typename Use> void TDeviceList::WithHandle(int index, Use use) const {
    const TEntry& entry = At(index);
    // Counted before the handle is read: Retire either sees this holder or has cleared the handle
    // already (both sequentially consistent).
    const THold hold(entry);
    const platform::TMidiHandle handle = entry.Handle.load();
    if (handle != platform::NoMidiHandle)
        use(handle);
}

} // namespace midi
