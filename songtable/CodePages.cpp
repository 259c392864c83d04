#include "CodePages.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <stdexcept>
#include <utility>

namespace songtable {

const std::array<TCodePageMark, 28> CodePageMarks{{
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x64, 852},   {0x65, 866},   {0x66, 865},
    {0x67, 861},  {0x68, 895},  {0x69, 620},  {0x6A, 737},   {0x6B, 857},   {0x6C, 863},   {0x78, 950},
    {0x79, 949},  {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0xC8, 1250}, {0xC9, 1251}, {0xCB, 1253}, {0xCA, 1254},  {0x7D, 1255},  {0x7E, 1256},  {0xCC, 1257},
}};

uint16_t CodePageOfMark(uint8_t mark) {
    for (const TCodePageMark& row : CodePageMarks)
        if (row.Mark == mark)
            return row.CodePage;
    return 0;
}

bool IsConvertingCodePage(uint16_t codePage) {
    switch (codePage) {
    case 437:
    case 850:
    case 852:
    case 866:
    case 874:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
        return true;
    default:
        return false;
    }
}

namespace {

enum class TDirection { ToCodePage, FromCodePage };

// iconv descriptors are costly to open and a sort converts every compared cell, so each thread keeps
// the ones it has used.
class TConverterCache {
public:
    TConverterCache() = default;
    TConverterCache(const TConverterCache&) = delete;
    TConverterCache& operator=(const TConverterCache&) = delete;
    ~TConverterCache() {
        for (auto& entry : descriptors_)
            iconv_close(entry.second);
    }

    iconv_t Get(uint16_t codePage, TDirection direction) {
        const auto key = std::make_pair(codePage, direction);
        auto found = descriptors_.find(key);
        if (found != descriptors_.end())
            return found->second;
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = direction == TDirection::ToCodePage ? iconv_open(name.c_str(), "UTF-8")
                                                         : iconv_open("UTF-8", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert code page " + std::to_string(codePage));
        descriptors_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::pair<uint16_t, TDirection>, iconv_t> descriptors_;
};

// Length of the UTF-8 sequence starting at `in`, or 1 when it is not a valid sequence, so that an
// unconvertible character is replaced as a whole and a stray byte on its own.
std::size_t SequenceLength(const char* in, std::size_t left) {
    const auto lead = static_cast<unsigned char>(in[0]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (lead >= 0xF5 || length > left)
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

std::string Convert(const std::string& text, uint16_t codePage, TDirection direction) {
    thread_local TConverterCache cache;
    iconv_t cd = cache.Get(codePage, direction);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    // A single-byte code page character never takes more than three bytes in UTF-8.
    std::string out(text.size() * 3 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            throw std::runtime_error("iconv failed for code page " + std::to_string(codePage));
        // A composing decoder (CP1255) may still hold the character before the bad one.
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const std::size_t skip = direction == TDirection::ToCodePage ? SequenceLength(in, inLeft) : 1;
        *outPtr++ = '?';
        --outLeft;
        in += skip;
        inLeft -= skip;
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

} // namespace

std::string ToCodePage(const std::string& utf8, uint16_t codePage) {
    if (!IsConvertingCodePage(codePage))
        return utf8;
    return Convert(utf8, codePage, TDirection::ToCodePage);
}

std::string FromCodePage(const std::string& bytes, uint16_t codePage) {
    if (!IsConvertingCodePage(codePage))
        return bytes;
    return Convert(bytes, codePage, TDirection::FromCodePage);
}

} // namespace songtable
