/*
 * Checks a digit display that turns a character into a set of lit bars and draws each bar as a
 * polygon. The character is looked up in the table of the current style, a point that is already
 * lit is kept, and the resulting set decides which polygons get the on colour. Sets are bit masks
 * in bar order: bits 0 to 6 are the main bars, bit 7 is the decimal point and bits 8 to 11 are the
 * diagonals. Most painting tests compare calls recorded from Paint, and one reads pixels from a
 * grabbed widget.
 */
#include "controls/Digitled.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controls;
using platform::TCanvasCall;
using platform::TCanvasOp;
using platform::TPoint;
using platform::TRecordingCanvas;

namespace {

using Points = std::vector<TPoint>;

// ---- characters ----

struct AssignStep {
    std::string Text;
    TBarSet Segments;
    std::string Character;
};

// The steps run in order on one display, so each expected set also depends on the point left by
// the steps before it.
struct AssignCase {
    const char* Name;
    TLedStyles Style;
    std::vector<AssignStep> Steps;
};

class CharacterAssignment : public ::testing::TestWithParam<AssignCase> {};

TEST_P(CharacterAssignment, OnANewDisplay) {
    // The host is declared first so that the digit is destroyed first and leaves its parent; in
    // the other order the host would delete a child that lives on the stack.
    QWidget host;
    TDigitLed digit(&host);
    digit.SetLedStyle(GetParam().Style);
    for (const AssignStep& step : GetParam().Steps) {
        digit.SetCharacter(step.Text);
        EXPECT_EQ(digit.Segments(), step.Segments) << "after \"" << step.Text << "\"";
        EXPECT_EQ(digit.Character(), step.Character) << "after \"" << step.Text << "\"";
    }
}

// A new display has its point lit, and assigning a character replaces the other bars only, so 8
// gives 0x07F plus 0x080. '@' lights nothing itself but is kept as the character, whereas '/' and
// '{', just below '0' and just above 'z', leave it empty. The byte 0xC3 is negative where char is
// signed, so a lookup needs a check at both ends.
INSTANTIATE_TEST_SUITE_P(
    Digitled, CharacterAssignment,
    ::testing::Values(
        AssignCase{
            "PointStaysLit",
            lsElevenBars,
            {{".", 0x080, ""}, {"1", 0x086, "1"}, {"7", 0x0A7, "7"}, {"4", 0x0E6, "4"}, {"", 0x080, ""}}},
        AssignCase{"PointFromTheStartSet", lsElevenBars, {{"8", 0x0FF, "8"}}},
        AssignCase{"OnlyTheFirstCharacterCounts", lsSevenBars, {{"25", 0x0DB, "2"}}},
        AssignCase{
            "SignsOutsideTheTable", lsElevenBars, {{"@", 0x080, "@"}, {":", 0x080, ":"}, {"!", 0x080, ""}}},
        AssignCase{"NonAsciiIsOutsideTheTable", lsElevenBars, {{"\xC3\xA4", 0x080, ""}}},
        AssignCase{
            "LowestAndHighestCodes", lsSevenBars, {{"/", 0x080, ""}, {"z", 0x0DB, "z"}, {"{", 0x080, ""}}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TableCase {
    char Character;
    TBarSet SevenBars;
    TBarSet ElevenBars;
};

class CharacterTables : public ::testing::TestWithParam<TableCase> {};

// CharacterBars returns the bare table entry, without the point that a display would carry over.
TEST_P(CharacterTables, BothStyles) {
    EXPECT_EQ(CharacterBars(GetParam().Character, lsSevenBars), GetParam().SevenBars) << GetParam().Character;
    EXPECT_EQ(CharacterBars(GetParam().Character, lsElevenBars), GetParam().ElevenBars)
        << GetParam().Character;
}

// '0' gains 0xA00 in the eleven-bar style, the diagonals at upper right and lower left. M and N
// share 0x037 with seven bars and are told apart only by their diagonals, 0x336 against 0x536.
INSTANTIATE_TEST_SUITE_P(Digitled, CharacterTables,
                         ::testing::Values(TableCase{'0', 0x03F, 0xA3F}, TableCase{'9', 0x06F, 0x06F},
                                           TableCase{';', 0x080, 0x080}, TableCase{'<', 0x000, 0x600},
                                           TableCase{'=', 0x048, 0x048}, TableCase{'>', 0x000, 0x900},
                                           TableCase{'A', 0x077, 0x077}, TableCase{'B', 0x07C, 0x27D},
                                           TableCase{'M', 0x037, 0x336}, TableCase{'N', 0x037, 0x536},
                                           TableCase{'W', 0x03E, 0xC36}, TableCase{'X', 0x076, 0xF00},
                                           TableCase{'Z', 0x05B, 0xA09}, TableCase{'[', 0x039, 0x039},
                                           TableCase{'\\', 0x030, 0x500}, TableCase{']', 0x00F, 0x00F},
                                           TableCase{'_', 0x008, 0x008}, TableCase{'`', 0x000, 0x000},
                                           TableCase{'a', 0x05F, 0x05F}, TableCase{'k', 0x075, 0x274},
                                           TableCase{'r', 0x050, 0x050}, TableCase{'v', 0x01C, 0x810},
                                           TableCase{'w', 0x01C, 0xC14}, TableCase{'y', 0x072, 0xB00}));

TEST(Digitled, SwitchingStyleRedrawsTheShownCharacter) {
    QWidget host;
    TDigitLed digit(&host);
    // Puts out the point that a new display has lit; otherwise the sets below would all include
    // 0x080.
    digit.SetSegments(0);
    digit.SetCharacter("X");
    EXPECT_EQ(digit.Segments(), 0xF00u);
    // A style change looks the stored character up again, so no second SetCharacter call is
    // needed.
    digit.SetLedStyle(lsSevenBars);
    EXPECT_EQ(digit.Segments(), 0x076u);
    digit.SetLedStyle(lsElevenBars);
    EXPECT_EQ(digit.Segments(), 0xF00u);
    EXPECT_EQ(digit.Character(), "X");
}

// 0x0CF is 0x04F plus the point. Once the point is cleared, assigning the same character again
// must not bring it back.
TEST(Digitled, OnlyADirectSegmentAssignmentPutsThePointOut) {
    QWidget host;
    TDigitLed digit(&host);
    digit.SetCharacter("3");
    EXPECT_EQ(digit.Segments(), 0x0CFu);
    digit.SetSegments(0x04F);
    digit.SetCharacter("3");
    EXPECT_EQ(digit.Segments(), 0x04Fu);
}

TEST(Digitled, StartValues) {
    QWidget host;
    TDigitLed digit(&host);
    EXPECT_EQ(digit.Segments(), 0xFFFu);
    EXPECT_EQ(digit.LedStyle(), lsElevenBars);
    EXPECT_EQ(digit.OnColor(), 0x008000u);
    EXPECT_EQ(digit.OffColor(), platform::clBtnFace);
    EXPECT_EQ(digit.Character(), "");
    EXPECT_EQ(digit.height(), digit.width() + 5);
}

TEST(Digitled, VersionStaysTheSame) {
    QWidget host;
    TDigitLed digit(&host);
    digit.SetVersion("2.10");
    EXPECT_EQ(digit.Version(), "2.04");
}

// ---- painting ----

class DigitPaint : public ::testing::Test {
protected:
    // Paint is called directly, so nothing has to be shown. The polygons come back in drawing
    // order, and the tests use that position as the bar number.
    std::vector<TCanvasCall> Polygons(int width, int height) {
        digit.resize(width, height);
        TRecordingCanvas canvas;
        digit.Paint(canvas);
        return canvas.CallsOf(TCanvasOp::Polygon);
    }
    // Must stay ahead of digit, which is its child but not on the heap.
    QWidget host;
    TDigitLed digit{&host};
};

// 56 / 9 = 6.2 gives a grid step of 6, so the seven main bars span 48 by 54 pixels and the point
// fills the next column, from 48 to 54. The bar tips lie on half steps, hence 3, 27, 45 and 51.
TEST_F(DigitPaint, AllTwelveBarsAtFiftySixSquare) {
    digit.SetOnColor(0x00FF00);
    digit.SetOffColor(0x202020);
    digit.SetSegments(0);
    digit.SetCharacter("1");
    const auto polygons = Polygons(56, 56);
    ASSERT_EQ(polygons.size(), 12u);
    const Points expected[12] = {
        {{3, 3}, {6, 0}, {42, 0}, {45, 3}, {42, 6}, {6, 6}},          // top
        {{45, 3}, {48, 6}, {48, 24}, {45, 27}, {42, 24}, {42, 6}},    // upper right
        {{45, 27}, {48, 30}, {48, 48}, {45, 51}, {42, 48}, {42, 30}}, // lower right
        {{45, 51}, {42, 54}, {6, 54}, {3, 51}, {6, 48}, {42, 48}},    // bottom
        {{3, 27}, {6, 30}, {6, 48}, {3, 51}, {0, 48}, {0, 30}},       // lower left
        {{3, 3}, {6, 6}, {6, 24}, {3, 27}, {0, 24}, {0, 6}},          // upper left
        {{45, 27}, {42, 30}, {6, 30}, {3, 27}, {6, 24}, {42, 24}},    // middle
        {{48, 48}, {54, 48}, {54, 54}, {48, 54}},                     // decimal point
        {{12, 6}, {6, 6}, {6, 12}, {18, 24}, {24, 24}, {24, 18}},     // diagonal from upper left
        {{36, 6}, {42, 6}, {42, 12}, {30, 24}, {24, 24}, {24, 18}},   // diagonal from upper right
        {{24, 30}, {30, 30}, {42, 42}, {42, 48}, {36, 48}, {24, 36}}, // diagonal to lower right
        {{18, 30}, {24, 30}, {24, 36}, {12, 48}, {6, 48}, {6, 42}},   // diagonal to lower left
    };
    for (int bar = 0; bar < 12; ++bar) {
        EXPECT_EQ(polygons[bar].Points, expected[bar]) << "bar " << bar;
        const bool lit = bar == bTwo || bar == bThree;
        EXPECT_EQ(polygons[bar].BrushColor, lit ? 0x00FF00u : 0x202020u) << "bar " << bar;
        // The outline keeps the off colour even around a lit bar.
        EXPECT_EQ(polygons[bar].PenColor, 0x202020u) << "bar " << bar;
        EXPECT_EQ(polygons[bar].PenWidth, 1);
    }
}

// The steps are 4 across and 10 down, so mixed-up axes show at once: the left tip of the top bar
// is half a step in each direction, (2, 5).
TEST_F(DigitPaint, TallNarrowGridUsesEachStepOnItsOwnAxis) {
    const auto polygons = Polygons(40, 90);
    ASSERT_EQ(polygons.size(), 12u);
    EXPECT_EQ(polygons[bOne].Points, (Points{{2, 5}, {4, 0}, {28, 0}, {30, 5}, {28, 10}, {4, 10}}));
    EXPECT_EQ(polygons[bTwo].Points, (Points{{30, 5}, {32, 10}, {32, 40}, {30, 45}, {28, 40}, {28, 10}}));
    EXPECT_EQ(polygons[bpoint].Points, (Points{{32, 80}, {36, 80}, {36, 90}, {32, 90}}));
    EXPECT_EQ(polygons[bDiagFour].Points, (Points{{12, 50}, {16, 50}, {16, 60}, {8, 80}, {4, 80}, {4, 70}}));
}

// A whole number divided by 9 never ends in exactly one half, so GridStep alone cannot show the
// rule. GridPoint halves a step and can: 2.5 must go to 2, while rounding half up would give 3 and
// the point (2, 2).
TEST_F(DigitPaint, GridStepsRoundHalfToEven) {
    EXPECT_EQ(GridStep(56), 6);
    EXPECT_EQ(GridStep(40), 4);
    EXPECT_EQ(GridStep(90), 10);
    EXPECT_EQ(GridStep(45 + 9 / 2), 5);                               // 49 / 9 = 5.44
    EXPECT_EQ(GridStep(4 * 9 + 4), 4);                                // 40 / 9 = 4.44
    EXPECT_EQ(GridPoint(1, 1, TGridCorner::C, 5, 5), (TPoint{3, 3})); // 5 − Round(2.5) = 5 − 2
    EXPECT_EQ(GridPoint(1, 1, TGridCorner::C, 7, 3), (TPoint{3, 1})); // Round(3.5) = 4, Round(1.5) = 2
}

TEST_F(DigitPaint, ShownBarsFillWithTheirColours) {
    host.resize(56, 56);
    // With the digit at the host's origin, pixels of the grab have the same coordinates as the
    // polygons.
    digit.setGeometry(0, 0, 56, 56);
    digit.SetOnColor(0x00FF00);
    digit.SetOffColor(0x0000FF);
    digit.SetSegments(BarBit(bOne));
    const QImage shown = host.grab().toImage();
    EXPECT_EQ(shown.pixelColor(24, 3), QColor(0, 255, 0));  // inside the top bar
    EXPECT_EQ(shown.pixelColor(24, 27), QColor(255, 0, 0)); // inside the unlit middle bar
    EXPECT_EQ(shown.pixelColor(51, 51), QColor(255, 0, 0)); // the unlit decimal point
}

TEST_F(DigitPaint, NothingWithoutAParent) {
    TDigitLed orphan;
    TRecordingCanvas canvas;
    orphan.Paint(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

} // namespace
