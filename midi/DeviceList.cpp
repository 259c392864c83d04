#include "DeviceList.h"

#include "platform/Exceptions.h"

namespace midi {

const TDeviceList::TEntry& TDeviceList::At(int index) const {
    if (index < 0 || index >= Count())
        throw platform::EListError(index);
    return entries_[static_cast<std::size_t>(index)];
}

const std::string& TDeviceList::Strings(int index) const {
    return At(index).Name;
}

platform::TMidiHandle TDeviceList::Objects(int index) const {
    return At(index).Handle.load(std::memory_order_acquire);
}

void TDeviceList::SetObjects(int index, platform::TMidiHandle handle) {
    const_cast<TEntry&>(At(index)).Handle.store(handle, std::memory_order_release);
}

TDeviceList::THold::THold(const TEntry& entry) : entry_(entry) {
    // A holder counted on a side that has just been turned away from might be missed by Retire: it
    // counts again on the new side.
    for (;;) {
        side_ = entry_.Epoch.load();
        entry_.Holders[side_].fetch_add(1);
        if (entry_.Epoch.load() == side_)
            return;
        Leave(entry_, side_);
    }
}

TDeviceList::THold::~THold() {
    Leave(entry_, side_);
}

void TDeviceList::THold::Leave(const TEntry& entry, uint32_t side) {
    if (entry.Holders[side].fetch_sub(1) == 1)
        entry.Holders[side].notify_all();
}

platform::TMidiHandle TDeviceList::Retire(int index) {
    const TEntry& entry = At(index);
    const platform::TMidiHandle handle = const_cast<TEntry&>(entry).Handle.exchange(platform::NoMidiHandle);
    // Holders that come now count on the other side and find no handle.
    const uint32_t side = entry.Epoch.fetch_xor(1);
    for (uint32_t holders = entry.Holders[side].load(); holders != 0; holders = entry.Holders[side].load())
        entry.Holders[side].wait(holders);
    return handle;
}

void TDeviceList::Add(const std::string& name) {
    entries_.emplace_back(name);
}

} // namespace midi
