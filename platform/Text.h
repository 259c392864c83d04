#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {

// Equal without regard to the letter case of ASCII letters, as names of threads, settings sections
// and keys are compared.
inline bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace platform
