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

void TDeviceList::Add(const std::string& name) {
    entries_.emplace_back(name);
}

} // namespace midi
