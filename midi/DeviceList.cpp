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
    entry_.Holders.fetch_add(1);
}

TDeviceList::THold::~THold() {
    if (entry_.Holders.fetch_sub(1) == 1)
        entry_.Holders.notify_all();
}

platform::TMidiHandle TDeviceList::Retire(int index) {
    const TEntry& entry = At(index);
    const platform::TMidiHandle handle = const_cast<TEntry&>(entry).Handle.exchange(platform::NoMidiHandle);
    // Holders that come now find no handle and leave at once.
    for (uint32_t holders = entry.Holders.load(); holders != 0; holders = entry.Holders.load())
        entry.Holders.wait(holders);
    return handle;
}

void TDeviceList::Add(const std::string& name) {
    entries_.emplace_back(name);
}

} // namespace midi
