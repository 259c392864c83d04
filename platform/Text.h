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

// Without leading and trailing characters below 33 (blanks and control characters); the bytes of UTF-8
// sequences are all above, so they stay. A view into the text.
inline std::string_view TrimControls(std::string_view text) {
    auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
    while (!text.empty() && low(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && low(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace platform
