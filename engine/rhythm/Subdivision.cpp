/*
 * Turns a subdivision into the fractions of a beat at which its clicks fall, and converts
 * subdivisions to and from text. ClickPositions yields fractions without a length, and
 * TBeatFraction::Of applies them to a beat of any unit.
 */
#include "Subdivision.h"

#include <algorithm>

#include "Rounding.h"

namespace rhythm {

namespace {

struct TSubdivisionText {
    TSubdivision Value;
    std::string_view Key;
    std::string_view Clicks;
};

constexpr std::array<TSubdivisionText, 5> Texts{{
    {TSubdivision::None, "none", "1"},
    {TSubdivision::Eighths, "eighths", "2"},
    {TSubdivision::Triplets, "triplets", "3"},
    {TSubdivision::Sixteenths, "sixteenths", "4"},
    {TSubdivision::Swing, "swing", ""},
}};

} // namespace

uint64_t TBeatFraction::Of(uint64_t length) const {
    // With 22050 frames, swing 60/100 gives 13230 and a sixteenth at 1/4 gives 5512.5, rounded to
    // the even 5512. length × Num must fit in 64 bits.
    return RoundHalfEven(length * Num, Den);
}

uint8_t ClickPositions(TSubdivision subdivision, uint8_t swingPercent, TClickPositions& out) {
    out[0] = {0, 1};
    switch (subdivision) {
    case TSubdivision::None:
        return 1;
    case TSubdivision::Swing:
        out[1] = {std::clamp(swingPercent, MinSwing, MaxSwing), 100};
        return 2;
    case TSubdivision::Eighths:
    case TSubdivision::Triplets:
    case TSubdivision::Sixteenths:
        break;
    }
    const uint8_t clicks = subdivision == TSubdivision::Eighths    ? 2
                           : subdivision == TSubdivision::Triplets ? 3
                                                                   : 4;
    // Entries of `out` from the returned count onwards keep their old contents, so callers must
    // stop at that count.
    for (uint8_t k = 1; k < clicks; ++k)
        out[k] = {k, clicks};
    return clicks;
}

std::string_view SubdivisionKey(TSubdivision subdivision) {
    for (const TSubdivisionText& text : Texts)
        if (text.Value == subdivision)
            return text.Key;
    return Texts[0].Key;
}

bool ParseSubdivision(std::string_view text, TSubdivision& out) {
    for (const TSubdivisionText& entry : Texts) {
        // Swing has no number form; without the check for an empty Clicks, an empty text would
        // parse as swing.
        if (text == entry.Key || (!entry.Clicks.empty() && text == entry.Clicks)) {
            out = entry.Value;
            return true;
        }
    }
    return false;
}

} // namespace rhythm
