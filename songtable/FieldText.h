#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace songtable {

// The text without its leading and trailing bytes up to 0x20 (blanks and control characters).
std::string TrimBlanks(const std::string& text);

// An optional sign followed by one or more decimal digits, within the signed 32-bit range, blanks
// around it allowed; anything else (hexadecimal prefixes, inner blanks, fractions) is no integer.
std::optional<int32_t> ParseFieldInteger(const std::string& text);

// The order in which records are sorted by a field, for field texts as they are read (UTF-8).
// Negative, zero or positive like strcmp. N fields order integers by value, then other non-empty
// texts, then empty ones; every other type compares bytes after lowering ASCII capitals.
int CompareFieldTexts(char fieldType, const std::string& a, const std::string& b);

} // namespace songtable
