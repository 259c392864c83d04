#pragma once

namespace controls {

// The property setters' rule: store a new value and tell the caller, so that only a change repaints.
template <typename T> bool StoreIfChanged(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace controls
