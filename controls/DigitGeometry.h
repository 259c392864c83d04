#pragma once

#include "platform/canvas/Geometry.h"

#include <string>
#include <vector>

namespace controls {

using platform::TPoint;

enum TDigitBars {
    bOne,       // top
    bTwo,       // upper right
    bThree,     // lower right
    bFour,      // bottom
    bFive,      // lower left
    bSix,       // upper left
    bSeven,     // middle
    bpoint,     // decimal point
    bDiagOne,   // upper-left corner towards the centre
    bDiagTwo,   // upper-right corner towards the centre
    bDiagThree, // centre towards the lower-right corner
    bDiagFour,  // centre towards the lower-left corner
};
inline constexpr int DigitBarCount = 12;

// A set of bars: bar n is bit n.
using TBarSet = unsigned;
inline constexpr TBarSet AllBars = 0xFFF;
constexpr TBarSet BarBit(TDigitBars bar) {
    return 1u << static_cast<unsigned>(bar);
}

enum TLedStyles { lsSevenBars, lsElevenBars };

enum class TGridCorner { TL, TR, BL, BR, C };

// The size of one of the nine grid cells along an edge of `extent` pixels.
int GridStep(int extent);

// A corner or the centre of cell (column, row), both counted from 1.
TPoint GridPoint(int column, int row, TGridCorner kind, int gx, int gy);

// The closed outline of a bar on a grid of gx × gy cells.
std::vector<TPoint> BarPolygon(TDigitBars bar, int gx, int gy);

// The bars of a character of the table range "0" … "z"; 0 for any other character.
TBarSet CharacterBars(char c, TLedStyles style);

struct TDigitState {
    TBarSet Segments = AllBars;
    std::string Character;
};

// The display after `text` is assigned as its character: only the first character counts, and a lit
// decimal point stays lit.
TDigitState AssignCharacter(const TDigitState& current, const std::string& text, TLedStyles style);

} // namespace controls
