/*
 * Turns field texts into a sort order. CompareFieldTexts trims N texts, parses them as integers
 * and ranks the outcome, while texts of other types go straight to a byte comparison that ignores
 * ASCII case. The functions share no state, so they can be called in any order.
 */
#include "FieldText.h"

#include <algorithm>
#include <charconv>

namespace songtable {

std::string TrimBlanks(const std::string& text) {
    // Compared as unsigned, so UTF-8 bytes from 0x80 up do not count as blanks.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    // The backward search stops at first, so an all-blank text gives an empty result.
    const auto last = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(first), isBlank);
    return std::string(first, last.base());
}

std::optional<int32_t> ParseFieldInteger(const std::string& text) {
    std::string trimmed = TrimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == '+')
        trimmed.erase(0, 1);
    // from_chars takes a minus sign but neither a plus nor a bare sign.
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    if (begin == end || (*begin == '-' && (end - begin == 1 || begin[1] == '+')))
        return std::nullopt;
    int32_t value = 0;
    // "12.5" stops at the dot, leaving next short of end; "2147483648" is out of range and sets
    // error.
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

namespace {

int CompareLowered(const std::string& a, const std::string& b) {
    const auto lower = [](char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (lower(a[i]) != lower(b[i]))
            return lower(a[i]) < lower(b[i]) ? -1 : 1;
    // With equal common parts the shorter text sorts first: "Abba" before "abba 2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Rank of an N field text: integers first, then other texts, empty texts last.
int NumericRank(const std::string& trimmed, const std::optional<int32_t>& value) {
    return value ? 0 : (trimmed.empty() ? 2 : 1);
}

} // namespace

int CompareFieldTexts(char fieldType, const std::string& a, const std::string& b) {
    if (fieldType != 'N')
        return CompareLowered(a, b);
    const std::string ta = TrimBlanks(a);
    const std::string tb = TrimBlanks(b);
    const auto va = ParseFieldInteger(ta);
    const auto vb = ParseFieldInteger(tb);
    const int ra = NumericRank(ta, va);
    const int rb = NumericRank(tb, vb);
    // "10" (rank 0) sorts before "9b" (rank 1); only equal ranks go on to compare contents.
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return *va == *vb ? 0 : (*va < *vb ? -1 : 1);
    return CompareLowered(ta, tb);
}

} // namespace songtable
