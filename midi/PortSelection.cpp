/*
 * Keeps one tick per port in a fixed array, with reads and writes both passing the range check in
 * At.
 */
#include "PortSelection.h"

#include "platform/Exceptions.h"

namespace midi {

// A negative count becomes 0; every tick starts false.
TPortSelection::TPortSelection(int count)
    : count_(count < 0 ? 0 : count), ticked_(std::make_unique<std::atomic<bool>[]>(count_)) {}

std::atomic<bool>& TPortSelection::At(int index) const {
    if (index < 0 || index >= count_)
        throw platform::EListError(index);
    return ticked_[index];
}

bool TPortSelection::Ticked(int index) const {
    return At(index).load(std::memory_order_relaxed);
}

void TPortSelection::SetTicked(int index, bool ticked) {
    At(index).store(ticked, std::memory_order_relaxed);
}

} // namespace midi
