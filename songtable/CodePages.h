#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace songtable {

// One row of the table that maps the code page mark byte of a dBase header to a code page.
struct TCodePageMark {
    uint8_t Mark;
    uint16_t CodePage;
};

extern const std::array<TCodePageMark, 28> CodePageMarks;

// The code page a header's mark byte declares; 0 (no conversion) for a byte found in no row.
uint16_t CodePageOfMark(uint8_t mark);

// True for the code pages whose text is converted; every other code page passes bytes unchanged.
bool IsConvertingCodePage(uint16_t codePage);

// UTF-8 to the code page. A character the code page cannot hold, and every byte that is not part of
// valid UTF-8, becomes one '?'.
std::string ToCodePage(const std::string& utf8, uint16_t codePage);

// The code page to UTF-8. A byte the code page leaves undefined becomes '?'.
std::string FromCodePage(const std::string& bytes, uint16_t codePage);

} // namespace songtable
