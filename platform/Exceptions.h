#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of the program's own error classes; what() is the text the unhandled-error box shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A list was indexed outside its bounds.
class EListError : public Exception {
public:
    explicit EListError(int index) : Exception("List index (" + std::to_string(index) + ") out of bounds") {}
};

} // namespace platform
