/*
 * Turns characters into sets of lit bars, and bars into pixel outlines on a grid of nine by nine
 * cells. CharacterBars reads one of two tables built at compile time, the second derived from the
 * first. BarPolygon takes a bar's grid references and lets GridPoint convert each to pixels, with
 * cell sizes that the caller gets from GridStep. AssignCharacter builds a new display state from
 * an old one and keeps nothing between calls.
 */
#include "controls/DigitGeometry.h"

#include <array>
#include <cmath>

namespace controls {

namespace {

// Tables are indexed by c - '0', so 'z' has index 74 and a table has 75 entries.
constexpr char FirstCode = '0';
constexpr char LastCode = 'z';
constexpr int TableSize = LastCode - FirstCode + 1;

using TCharTable = std::array<TBarSet, TableSize>;

// Position decides which character an entry belongs to, so leaving one out would shift all that
// follow. Bit n lights bar n: '1' is 0x006, bits 1 and 2, the two right-hand bars.
constexpr TCharTable SevenBarTable = {
    // 0 … 9
    0x03F, 0x006, 0x05B, 0x04F, 0x066, 0x06D, 0x07D, 0x027, 0x07F, 0x06F,
    // : ; < = > ? @
    0x000, 0x080, 0x000, 0x048, 0x000, 0x000, 0x000,
    // A … Z
    0x077, 0x07C, 0x039, 0x05E, 0x079, 0x071, 0x07D, 0x076, 0x030, 0x01E, 0x075, 0x038, 0x037, 0x037, 0x03F,
    0x073, 0x067, 0x031, 0x06D, 0x078, 0x03E, 0x03E, 0x03E, 0x076, 0x072, 0x05B,
    // [ \ ] ^ _ `
    0x039, 0x030, 0x00F, 0x000, 0x008, 0x000,
    // a … z
    0x05F, 0x07C, 0x058, 0x05E, 0x07B, 0x071, 0x06F, 0x074, 0x010, 0x00E, 0x075, 0x038, 0x054, 0x054, 0x05C,
    0x073, 0x067, 0x050, 0x06D, 0x078, 0x01C, 0x01C, 0x01C, 0x076, 0x072, 0x05B};

struct TOverride {
    char Character;
    TBarSet Bars;
};

// Where the diagonals draw a character better than the seven bars alone.
constexpr TOverride ElevenBarOverrides[] = {
    {'0', 0xA3F}, {'<', 0x600}, {'>', 0x900}, {'\\', 0x500}, {'B', 0x27D}, {'K', 0x274}, {'M', 0x336},
    {'N', 0x536}, {'Q', 0x43F}, {'R', 0x473}, {'V', 0xA30},  {'W', 0xC36}, {'X', 0xF00}, {'Y', 0xB00},
    {'Z', 0xA09}, {'k', 0x274}, {'v', 0x810}, {'w', 0xC14},  {'x', 0xF00}, {'y', 0xB00}, {'z', 0xA09}};

constexpr TCharTable MakeElevenBarTable() {
    TCharTable table = SevenBarTable;
    // A character outside '0' … 'z' would index past the array, which constant evaluation rejects
    // at compile time.
    for (const TOverride& o : ElevenBarOverrides)
        table[static_cast<std::size_t>(o.Character - FirstCode)] = o.Bars;
    return table;
}

constexpr TCharTable ElevenBarTable = MakeElevenBarTable();

struct TGridRef {
    int Column;
    int Row;
    TGridCorner Kind;
};

using TBarOutline = std::array<TGridRef, 6>;

constexpr auto TL = TGridCorner::TL;
constexpr auto TR = TGridCorner::TR;
constexpr auto BL = TGridCorner::BL;
constexpr auto BR = TGridCorner::BR;
constexpr auto C = TGridCorner::C;

// Rows follow bOne … bSeven, because BarPolygon indexes by the enum value. Bars that meet share a
// cell centre: the top and upper right bars both use the centre of cell (8, 1).
constexpr std::array<TBarOutline, 7> StraightBars = {{
    {{{1, 1, C}, {2, 1, TL}, {7, 1, TR}, {8, 1, C}, {7, 1, BR}, {2, 1, BL}}},
    {{{8, 1, C}, {8, 2, TR}, {8, 4, BR}, {8, 5, C}, {8, 4, BL}, {8, 2, TL}}},
    {{{8, 5, C}, {8, 6, TR}, {8, 8, BR}, {8, 9, C}, {8, 8, BL}, {8, 6, TL}}},
    {{{8, 9, C}, {7, 9, BR}, {2, 9, BL}, {1, 9, C}, {2, 9, TL}, {8, 9, TL}}},
    {{{1, 5, C}, {1, 6, TR}, {1, 8, BR}, {1, 9, C}, {1, 8, BL}, {1, 6, TL}}},
    {{{1, 1, C}, {1, 2, TR}, {1, 4, BR}, {1, 5, C}, {1, 4, BL}, {1, 2, TL}}},
    {{{8, 5, C}, {7, 5, BR}, {2, 5, BL}, {1, 5, C}, {2, 5, TL}, {8, 5, TL}}},
}};

// Rows follow bDiagOne … bDiagFour.
constexpr std::array<TBarOutline, 4> DiagonalBars = {{
    {{{2, 2, TR}, {2, 2, TL}, {2, 2, BL}, {4, 4, BL}, {4, 4, BR}, {4, 4, TR}}},
    {{{7, 2, TL}, {7, 2, TR}, {7, 2, BR}, {5, 4, BR}, {5, 4, BL}, {5, 4, TL}}},
    {{{5, 6, TL}, {5, 6, TR}, {7, 8, TR}, {7, 8, BR}, {7, 8, BL}, {5, 6, BL}}},
    {{{4, 6, TL}, {4, 6, TR}, {4, 6, BR}, {2, 8, BR}, {2, 8, BL}, {2, 8, TL}}},
}};

// Relies on the default floating-point rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// Nine rounded cells need not add up to the extent: 110 pixels give 12 per cell, 108 in all.
int GridStep(int extent) {
    return RoundHalfEven(extent / 9.0);
}

TPoint GridPoint(int column, int row, TGridCorner kind, int gx, int gy) {
    switch (kind) {
    case TGridCorner::TL:
        return {(column - 1) * gx, (row - 1) * gy};
    case TGridCorner::TR:
        return {column * gx, (row - 1) * gy};
    case TGridCorner::BL:
        return {(column - 1) * gx, row * gy};
    case TGridCorner::BR:
        return {column * gx, row * gy};
    case TGridCorner::C:
        // Measured back from the right and bottom edges: a cell 5 wide in column 1 has its centre
        // at 5 - 2 = 3.
        return {column * gx - RoundHalfEven(gx / 2.0), row * gy - RoundHalfEven(gy / 2.0)};
    }
    return {};
}

std::vector<TPoint> BarPolygon(TDigitBars bar, int gx, int gy) {
    // Generic because the decimal point has four corners and the other bars six, which are
    // different array types.
    const auto outline = [gx, gy](const auto& refs) {
        std::vector<TPoint> points;
        for (const TGridRef& ref : refs)
            points.push_back(GridPoint(ref.Column, ref.Row, ref.Kind, gx, gy));
        return points;
    };
    // bpoint lies between the straight and diagonal bars in the enum, so it is handled before
    // either table is indexed.
    if (bar == bpoint) {
        return outline(std::array<TGridRef, 4>{{{9, 9, TL}, {9, 9, TR}, {9, 9, BR}, {9, 9, BL}}});
    }
    if (bar < bpoint)
        return outline(StraightBars[static_cast<std::size_t>(bar)]);
    return outline(DiagonalBars[static_cast<std::size_t>(bar - bDiagOne)]);
}

TBarSet CharacterBars(char c, TLedStyles style) {
    // Bytes above 127 fail one of these tests whether char is signed or not.
    if (c < FirstCode || c > LastCode)
        return 0;
    const TCharTable& table = style == lsSevenBars ? SevenBarTable : ElevenBarTable;
    return table[static_cast<std::size_t>(c - FirstCode)];
}

TDigitState AssignCharacter(const TDigitState& current, const std::string& text, TLedStyles style) {
    const bool pointLit = (current.Segments & BarBit(bpoint)) != 0;
    // A new state starts with all bars lit, so both branches below must set Segments.
    TDigitState next;
    if (!text.empty() && text[0] >= FirstCode && text[0] <= LastCode) {
        next.Segments = CharacterBars(text[0], style);
        next.Character = text.substr(0, 1);
    } else {
        next.Segments = 0;
    }
    if (pointLit)
        next.Segments |= BarBit(bpoint);
    return next;
}

} // namespace controls
