/*
 * Checks the drawing layer from its arithmetic up to finished pixels. The first tests cover pure
 * functions: colour values, scaled division, line pixels, device rounding and arc angles. The next
 * ones draw on a small bitmap and read single pixels back, mainly on both sides of an edge, to pin
 * down which borders a shape includes. The last test draws on a recording canvas, which keeps the
 * calls instead of painting them. Rectangles given as four numbers are left, top, right and
 * bottom, with right and bottom outside, whereas `QRect` takes a width and height.
 */
#include "platform/canvas/ArcAngles.h"
#include "platform/canvas/Bitmap.h"
#include "platform/canvas/DeviceGrid.h"
#include "platform/canvas/LineRaster.h"
#include "platform/canvas/RecordingCanvas.h"
#include "platform/canvas/Scale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <tuple>

using namespace platform;

namespace {

// ---- colour values ----

struct SystemColorCase {
    // Also serves as the name of the generated test, so it may hold only letters, digits and
    // underscores.
    const char* Name;
    TColor Color;
    TColor Rgb;
};

class SystemColors : public ::testing::TestWithParam<SystemColorCase> {};

// A colour with the system flag is looked up in a fixed table, so the result does not depend on
// the desktop the test runs on. An index that is not in the table gives 0, and a plain value loses
// whatever is in its top byte.
TEST_P(SystemColors, ResolveToTheFixedDesktopScheme) {
    EXPECT_EQ(ColorToRGB(GetParam().Color), GetParam().Rgb) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Canvas, SystemColors,
                         ::testing::Values(SystemColorCase{"clBtnFace", clBtnFace, 0xF0F0F0},
                                           SystemColorCase{"cl3DDkShadow", cl3DDkShadow, 0x696969},
                                           SystemColorCase{"clActiveBorder", clActiveBorder, 0xB4B4B4},
                                           SystemColorCase{"clGrayText", clGrayText, 0x6D6D6D},
                                           SystemColorCase{"clWindow", clWindow, 0xFFFFFF},
                                           SystemColorCase{"clBtnShadow", clBtnShadow, 0xA0A0A0},
                                           SystemColorCase{"clBtnHighlight", clBtnHighlight, 0xFFFFFF},
                                           SystemColorCase{"clWindowFrame", clWindowFrame, 0x646464},
                                           SystemColorCase{"UnknownSystemColour", SystemColorFlag | 0x77, 0},
                                           SystemColorCase{"RgbValue", 0x123456, 0x123456},
                                           SystemColorCase{"RgbValueWithStrayTopByte", 0x01C0DCC0, 0xC0DCC0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CanvasColor, ChannelsSitRedLowBlueHigh) {
    // The arguments come in the order red, green, blue, but red lands in the lowest byte, so the
    // hex value reads backwards: 0x11, 0x22, 0x33 gives 0x332211.
    EXPECT_EQ(RGBColor(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(RedOf(0x332211), 0x11);
    EXPECT_EQ(GreenOf(0x332211), 0x22);
    EXPECT_EQ(BlueOf(0x332211), 0x33);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
}

// ---- MulDiv ----

class MulDivRounding : public ::testing::TestWithParam<std::tuple<int, int, int, int>> {};

TEST_P(MulDivRounding, RoundsHalfAwayFromZero) {
    const auto [number, numerator, denominator, expected] = GetParam();
    EXPECT_EQ(MulDiv(number, numerator, denominator), expected);
}

// 5 * 3 / 2 = 7.5 goes to 8 and -7.5 to -8, while 9 * 120 / 96 = 11.25 goes to 11. A denominator
// of 0 gives -1. In the last case the product, 10,000,000,000, does not fit in 32 bits although
// the result does, so the product needs a wider type.
INSTANTIATE_TEST_SUITE_P(Canvas, MulDivRounding,
                         ::testing::Values(std::make_tuple(5, 3, 2, 8), std::make_tuple(-5, 3, 2, -8),
                                           std::make_tuple(5, -3, 2, -8), std::make_tuple(7, 144, 96, 11),
                                           std::make_tuple(9, 120, 96, 11), std::make_tuple(13, 96, 96, 13),
                                           std::make_tuple(1, 1, 3, 0), std::make_tuple(1, 1, 0, -1),
                                           std::make_tuple(100000, 100000, 7, 1428571429)));

// ---- one-pixel lines ----

TEST(CanvasLinePixels, LeaveOutTheEndPixel) {
    EXPECT_EQ(LinePixels({0, 0}, {3, 0}), (std::vector<TPoint>{{0, 0}, {1, 0}, {2, 0}}));
    // The start pixel belongs to the line whichever way it runs: going up from y = 5 to y = 2
    // gives 5, 4 and 3. A line that ends where it starts therefore has no pixels.
    EXPECT_EQ(LinePixels({2, 5}, {2, 2}), (std::vector<TPoint>{{2, 5}, {2, 4}, {2, 3}}));
    EXPECT_EQ(LinePixels({0, 0}, {3, 3}), (std::vector<TPoint>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(LinePixels({4, 4}, {4, 4}).empty());
}

TEST(CanvasLinePixels, PenStylesSetTheirPattern) {
    int dotted = 0;
    int dashed = 0;
    // 24 pixels hold one whole dash period, 18 on and 6 off, and dots are on for half of the same
    // stretch.
    for (int n = 0; n < 24; ++n) {
        dotted += PenPixelOn(TPenStyle::psDot, n) ? 1 : 0;
        dashed += PenPixelOn(TPenStyle::psDash, n) ? 1 : 0;
        EXPECT_TRUE(PenPixelOn(TPenStyle::psSolid, n));
        EXPECT_FALSE(PenPixelOn(TPenStyle::psClear, n));
    }
    EXPECT_EQ(dotted, 12);
    EXPECT_EQ(dashed, 18);
}

class LineRunsOfAStyle : public ::testing::TestWithParam<
                             std::tuple<const char*, TPoint, TPoint, TPenStyle, std::vector<TRect>>> {};

// Pixels that are set next to each other on a level or upright line become one rectangle, while
// slanted lines keep one rectangle per pixel.
TEST_P(LineRunsOfAStyle, MergeTheSetPixelsOfStraightLines) {
    const auto& [what, from, to, style, runs] = GetParam();
    EXPECT_EQ(LineRuns(from, to, style), runs) << what;
}

// Runs are half-open and ordered by coordinate, even when the line runs backwards: from y = 5 up
// to y = 1 the pixels are 5 to 2, stored as top 2, bottom 6. The dashed line stops at 30, which
// cuts its second dash down to 6 pixels.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LineRunsOfAStyle,
    ::testing::Values(
        std::make_tuple("level", TPoint{0, 0}, TPoint{5, 0}, TPenStyle::psSolid,
                        std::vector<TRect>{{0, 0, 5, 1}}),
        std::make_tuple("upwards, without the end pixel", TPoint{2, 5}, TPoint{2, 1}, TPenStyle::psSolid,
                        std::vector<TRect>{{2, 2, 3, 6}}),
        std::make_tuple("slanted: pixel by pixel", TPoint{0, 0}, TPoint{3, 3}, TPenStyle::psSolid,
                        std::vector<TRect>{{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}}),
        std::make_tuple("dashed: 18 on, 6 off", TPoint{0, 0}, TPoint{30, 0}, TPenStyle::psDash,
                        std::vector<TRect>{{0, 0, 18, 1}, {24, 0, 30, 1}}),
        std::make_tuple("a point", TPoint{4, 4}, TPoint{4, 4}, TPenStyle::psSolid, std::vector<TRect>{})));

// ---- device pixels ----

struct DeviceCellsCase {
    const char* What;
    double Ratio;
    // Given in device pixels: the grid's transform scales a point first and then adds this offset.
    QPointF Offset;
    TRect Cells;
    QRect Device;
};

class DeviceCells : public ::testing::TestWithParam<DeviceCellsCase> {};

TEST_P(DeviceCells, RoundEachEdgeHalfUp) {
    const DeviceCellsCase& c = GetParam();
    const TDeviceGrid grid(QTransform::fromTranslate(c.Offset.x(), c.Offset.y()).scale(c.Ratio, c.Ratio));
    EXPECT_EQ(grid.Cells(c.Cells), c.Device) << c.What;
    EXPECT_EQ(grid.Ratio(), c.Ratio);
}

// Edges are rounded, never widths, so equal canvas pixels can differ in device size. At 1.5 the
// first pixel runs from 0 to 1.5, rounded to 2, and is 2 wide; the second runs from 2 to 3 and is
// 1 wide. For the lamp, 79.5 becomes 80 and 79.5 + 33 * 1.5 = 129, which leaves 49.
INSTANTIATE_TEST_SUITE_P(
    Canvas, DeviceCells,
    ::testing::Values(
        DeviceCellsCase{"unscaled", 1.0, {0, 0}, {2, 3, 8, 9}, QRect(2, 3, 6, 6)},
        DeviceCellsCase{"first pixel at 1.5", 1.5, {0, 0}, {0, 0, 1, 1}, QRect(0, 0, 2, 2)},
        DeviceCellsCase{"second pixel at 1.5", 1.5, {0, 0}, {1, 1, 2, 2}, QRect(2, 2, 1, 1)},
        DeviceCellsCase{
            "a lamp half a device pixel in", 1.5, {79.5, 12}, {0, 0, 33, 50}, QRect(80, 12, 49, 75)},
        DeviceCellsCase{"the top panel at 120 ppi", 1.25, {0, 0}, {0, 0, 698, 110}, QRect(0, 0, 873, 138)},
        DeviceCellsCase{"doubled", 2.0, {0, 0}, {3, 4, 5, 6}, QRect(6, 8, 4, 4)}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so the readable
        // text is converted: "first pixel at 1.5" becomes "first_pixel_at_1_5". The results must
        // stay different from one another.
        std::string name = info.param.What;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(DeviceCells, NeighboursMeetWithoutGapOrOverlap) {
    const TDeviceGrid grid(QTransform::fromTranslate(79.5, 10.5).scale(1.5, 1.5));
    for (int x = -5; x < 40; ++x) {
        const QRect left = grid.Cells({x, 0, x + 1, 1});
        const QRect right = grid.Cells({x + 1, 0, x + 2, 1});
        // `QRect::right` is the last column inside, hence the + 1. Here column 0 covers device
        // pixel 80 alone, while column 1 covers 81 and 82.
        EXPECT_EQ(left.right() + 1, right.left()) << x;
        EXPECT_GE(left.width(), 1) << x;
    }
}

// ---- arcs ----

TEST(CanvasArcAngles, RunCounterClockwiseFromStartToEnd) {
    const TRect box{0, 0, 20, 20};
    // The centre is (10, 10) and y grows downwards, so (20, 10) lies at 0 degrees and (10, 0) at
    // 90. Swapping start and end gives the rest of the circle, 270 degrees.
    const TArcAngles eastToNorth = ArcAngles(box, {20, 10}, {10, 0});
    EXPECT_NEAR(eastToNorth.StartDegrees, 0.0, 1e-9);
    EXPECT_NEAR(eastToNorth.SpanDegrees, 90.0, 1e-9);
    const TArcAngles northToEast = ArcAngles(box, {10, 0}, {20, 10});
    EXPECT_NEAR(northToEast.StartDegrees, 90.0, 1e-9);
    EXPECT_NEAR(northToEast.SpanDegrees, 270.0, 1e-9);
    // Only the direction from the centre matters, not the distance. Both points lie due east, and
    // equal directions mean a full turn, not an empty arc.
    EXPECT_NEAR(ArcAngles(box, {15, 10}, {30, 10}).SpanDegrees, 360.0, 1e-9);
}

// ---- pixels on a bitmap ----

// Curves, slanted lines and text are antialiased: a pixel they cross takes a share of the ink. It counts
// as inked when the ink covers at least half of it, every channel at least halfway from the ground.
bool Inked(TColor pixel, TColor ink, TColor ground = clWhite) {
    // Works per channel, and a tie counts as ink. For black on white, 127 passes (127 against 128)
    // and 128 does not. A channel in which ink and ground are equal passes with any value, so it
    // decides nothing.
    const auto halfway = [](int p, int i, int g) { return std::abs(p - i) <= std::abs(p - g); };
    return halfway(RedOf(pixel), RedOf(ink), RedOf(ground)) &&
           halfway(GreenOf(pixel), GreenOf(ink), GreenOf(ground)) &&
           halfway(BlueOf(pixel), BlueOf(ink), BlueOf(ground));
}

// Gives each test its own white 24 by 24 bitmap, with valid coordinates from 0 to 23.
class CanvasPixels : public ::testing::Test {
protected:
    CanvasPixels() : bitmap(24, 24) {}
    TColor At(int x, int y) const { return bitmap.Pixel(x, y); }
    TCanvas& Canvas() { return bitmap.Canvas(); }
    TBitmap bitmap;
};

TEST_F(CanvasPixels, NewBitmapIsWhite) {
    EXPECT_EQ(At(0, 0), clWhite);
    EXPECT_EQ(At(23, 23), clWhite);
}

TEST_F(CanvasPixels, LineToStopsBeforeItsEndAndMovesThePen) {
    Canvas().Pen.Color = clRed;
    Canvas().MoveTo(1, 1);
    Canvas().LineTo(5, 1);
    Canvas().LineTo(5, 4);
    EXPECT_EQ(At(1, 1), clRed);
    EXPECT_EQ(At(4, 1), clRed);
    EXPECT_EQ(At(5, 1), clRed); // drawn as the start of the second line
    EXPECT_EQ(At(5, 3), clRed);
    // The pen now stands on this pixel although it is unpainted. Chained lines rely on that: the
    // next one would paint it as its start.
    EXPECT_EQ(At(5, 4), clWhite);
    EXPECT_EQ(Canvas().PenPos(), (TPoint{5, 4}));
}

TEST_F(CanvasPixels, ClearPenDrawsNoLine) {
    Canvas().Pen.Style = TPenStyle::psClear;
    Canvas().MoveTo(0, 2);
    Canvas().LineTo(10, 2);
    EXPECT_EQ(At(3, 2), clWhite);
}

TEST_F(CanvasPixels, RectangleLeavesOutRightAndBottomEdge) {
    Canvas().Pen.Color = clBlack;
    Canvas().Brush.Color = clRed;
    // The outline takes columns 2 and 7 and rows 3 and 8; column 8 and row 9 are the first ones
    // outside.
    Canvas().Rectangle(2, 3, 8, 9);
    EXPECT_EQ(At(2, 3), clBlack);
    EXPECT_EQ(At(7, 3), clBlack);
    EXPECT_EQ(At(7, 8), clBlack);
    EXPECT_EQ(At(2, 8), clBlack);
    EXPECT_EQ(At(4, 5), clRed);
    EXPECT_EQ(At(8, 5), clWhite);
    EXPECT_EQ(At(4, 9), clWhite);
}

TEST_F(CanvasPixels, RectangleWithClearBrushKeepsTheInside) {
    Canvas().Brush.Style = TBrushStyle::bsClear;
    Canvas().Rectangle(2, 2, 8, 8);
    // No pen colour was set, so this also shows that a new canvas has a black pen.
    EXPECT_EQ(At(2, 2), clBlack);
    EXPECT_EQ(At(4, 4), clWhite);
}

TEST_F(CanvasPixels, EllipseStaysInsideItsHalfOpenBounds) {
    Canvas().Pen.Color = clBlue;
    Canvas().Brush.Color = clBlue;
    Canvas().Ellipse(0, 0, 11, 11);
    EXPECT_EQ(At(5, 5), clBlue);
    // The curve only touches the box at these four points, where antialiasing mixes in some white,
    // so an exact comparison would be too strict.
    EXPECT_TRUE(Inked(At(5, 0), clBlue));
    EXPECT_TRUE(Inked(At(5, 10), clBlue));
    EXPECT_TRUE(Inked(At(10, 5), clBlue));
    EXPECT_TRUE(Inked(At(0, 5), clBlue));
    // Column and row 11 must be pure white: not even a faint antialiased share may spill over the
    // bounds.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(At(11, k), clWhite) << k;
        EXPECT_EQ(At(k, 11), clWhite) << k;
    }
    EXPECT_EQ(At(0, 0), clWhite);
}

TEST_F(CanvasPixels, PieFillsCounterClockwiseFromStartToEnd) {
    struct Case {
        const char* what;
        // The first pair gives the direction of the start and the second that of the end; neither
        // has to lie on the curve.
        int x3, y3, x4, y4;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    };
    const Case cases[] = {
        {"east to north: the upper-right quarter", 21, 10, 10, 0, true, false, false, false},
        {"north to east: the other three quarters", 10, 0, 21, 10, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one bitmap, so the pie of the previous pass has to be painted over
        // first.
        Canvas().Brush.Color = clWhite;
        Canvas().FillRect(TRect{0, 0, 24, 24});
        Canvas().Pen.Color = clGreen;
        Canvas().Brush.Color = clGreen;
        Canvas().Pie(0, 0, 21, 21, c.x3, c.y3, c.x4, c.y4);
        // One sample per quarter, well away from the radial edges and the curve, so exact colours
        // can be expected.
        EXPECT_EQ(At(15, 5), c.upperRight ? clGreen : clWhite);
        EXPECT_EQ(At(5, 5), c.upperLeft ? clGreen : clWhite);
        EXPECT_EQ(At(5, 15), c.lowerLeft ? clGreen : clWhite);
        EXPECT_EQ(At(15, 15), c.lowerRight ? clGreen : clWhite);
    }
}

// The edge must follow the straight line from the centre through the given point. On an ellipse
// about twice as wide as it is high, that differs from the ellipse's own parameter angle: using
// 28° as the parameter would put the edge near 15°, and the sample at 20° would be filled.
TEST_F(CanvasPixels, PieOnAnEllipseIsBoundedByTheRadialLines) {
    TBitmap wide(48, 24);
    TCanvas& c = wide.Canvas();
    c.Pen.Color = clGreen;
    c.Brush.Color = clGreen;
    // From the direction of the upper-right corner (28° above the centre line) round to the left.
    c.Pie(0, 0, 41, 21, 40, 0, 0, 10);
    EXPECT_EQ(wide.Pixel(30, 4), clGreen); // 34° above the centre line: inside
    EXPECT_EQ(wide.Pixel(33, 6), clWhite); // 20° above the centre line: outside
    EXPECT_EQ(wide.Pixel(20, 3), clGreen);
    EXPECT_EQ(wide.Pixel(20, 17), clWhite);
}

TEST_F(CanvasPixels, ArcDrawsOnlyTheCurve) {
    Canvas().Pen.Color = clNavy;
    // Same colour as the pen, so any filling would show up as navy at (10, 10) or (5, 5).
    Canvas().Brush.Color = clNavy;
    Canvas().Arc(0, 0, 21, 21, 10, 0, 0, 10); // north to west: upper-left quarter of the outline
    EXPECT_EQ(At(10, 10), clWhite);
    EXPECT_EQ(At(5, 5), clWhite);
    int onCurve = 0;
    for (int x = 0; x <= 10; ++x) {
        for (int y = 0; y <= 10; ++y)
            onCurve += Inked(At(x, y), clNavy) ? 1 : 0;
    }
    // A loose lower bound, because the exact number of half-covered pixels depends on the
    // antialiasing.
    EXPECT_GT(onCurve, 10);
    for (int x = 12; x < 24; ++x) {
        for (int y = 12; y < 24; ++y)
            EXPECT_EQ(At(x, y), clWhite);
    }
}

TEST_F(CanvasPixels, PolygonIsFilledAndOutlined) {
    Canvas().Pen.Color = clBlack;
    Canvas().Brush.Color = clYellow;
    Canvas().Polygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
    EXPECT_EQ(At(2, 2), clBlack);
    // Unlike `Rectangle`, the outline includes its right and bottom corners, because the points
    // are vertices and not bounds.
    EXPECT_EQ(At(12, 12), clBlack);
    EXPECT_EQ(At(7, 7), clYellow);
    EXPECT_EQ(At(13, 7), clWhite);
}

TEST_F(CanvasPixels, FillRectIsHalfOpen) {
    Canvas().Brush.Color = clTeal;
    Canvas().FillRect({3, 3, 6, 5});
    EXPECT_EQ(At(3, 3), clTeal);
    EXPECT_EQ(At(5, 4), clTeal);
    EXPECT_EQ(At(6, 4), clWhite);
    EXPECT_EQ(At(5, 5), clWhite);
}

TEST_F(CanvasPixels, ClearBrushFillsAndFramesNothing) {
    Canvas().Brush.Style = TBrushStyle::bsClear;
    Canvas().FillRect({0, 0, 10, 10});
    // `FrameRect` draws with the brush and not the pen, so a clear brush turns it off as well.
    Canvas().FrameRect({0, 0, 10, 10});
    EXPECT_EQ(At(0, 0), clWhite);
    EXPECT_EQ(At(5, 5), clWhite);
}

TEST_F(CanvasPixels, FrameRectOutlinesInTheBrushColour) {
    Canvas().Brush.Color = clMaroon;
    Canvas().FrameRect({2, 2, 7, 6});
    EXPECT_EQ(At(2, 2), clMaroon);
    EXPECT_EQ(At(6, 2), clMaroon);
    EXPECT_EQ(At(6, 5), clMaroon);
    EXPECT_EQ(At(2, 5), clMaroon);
    // The frame is one pixel thick and leaves the inside alone: columns 2 and 6, rows 2 and 5.
    EXPECT_EQ(At(4, 4), clWhite);
    EXPECT_EQ(At(7, 3), clWhite);
    EXPECT_EQ(At(3, 6), clWhite);
}

TEST_F(CanvasPixels, TextOutWritesInsideItsMeasuredBox) {
    TBitmap wide(80, 30);
    TCanvas& c = wide.Canvas();
    c.Font.Color = clBlack;
    c.Brush.Color = clYellow;
    const int w = c.TextWidth("Hg");
    const int h = c.TextHeight("Hg");
    // With an empty box the loop below would find no ink and say nothing useful, so the test stops
    // here.
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    c.TextOut(5, 3, "Hg");
    int ink = 0;
    for (int x = 0; x < wide.Width(); ++x) {
        for (int y = 0; y < wide.Height(); ++y) {
            const bool inside = x >= 5 && x < 5 + w && y >= 3 && y < 3 + h;
            const TColor p = wide.Pixel(x, y);
            if (!inside)
                EXPECT_EQ(p, clWhite) << x << "," << y;
            else
                ink += Inked(p, clBlack, clYellow) ? 1 : 0;
        }
    }
    // Glyph shapes depend on the installed font, so the test asks only for some ink. Inside the
    // box, ink is judged against yellow, the colour the text stands on.
    EXPECT_GT(ink, 5);
    EXPECT_EQ(wide.Pixel(5, 3), clYellow); // the solid brush is the background
}

TEST_F(CanvasPixels, TextOutWithClearBrushKeepsTheBackground) {
    Canvas().Brush.Style = TBrushStyle::bsClear;
    // An underscore leaves the top of its box empty, so the corner pixel shows the background and
    // not a glyph.
    Canvas().TextOut(0, 0, "_");
    EXPECT_EQ(At(0, 0), clWhite);
}

TEST_F(CanvasPixels, CopyRectCopiesWithinTheSameCanvas) {
    Canvas().Brush.Color = clRed;
    Canvas().FillRect({0, 0, 2, 2});
    Canvas().CopyRect({10, 10, 12, 12}, Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(At(10, 10), clRed);
    EXPECT_EQ(At(11, 11), clRed);
    EXPECT_EQ(At(12, 12), clWhite);
    EXPECT_EQ(At(9, 9), clWhite);
}

TEST_F(CanvasPixels, DrawPlacesABitmapAndLeavesOutItsTransparentColour) {
    TBitmap stamp(3, 3);
    stamp.Canvas().Brush.Color = clLime;
    stamp.Canvas().FillRect({0, 0, 3, 3});
    stamp.Canvas().SetPixel(1, 1, clFuchsia);
    Canvas().Draw(4, 4, stamp);
    EXPECT_EQ(At(4, 4), clLime);
    // Until `Transparent` is set, the fuchsia pixel is copied like any other.
    EXPECT_EQ(At(5, 5), clFuchsia);
    EXPECT_EQ(At(7, 7), clWhite);

    stamp.Transparent = true;
    stamp.TransparentColor = clFuchsia;
    // A navy ground tells a skipped pixel apart from one drawn in white: (11, 11) has to show what
    // was there before.
    Canvas().Brush.Color = clNavy;
    Canvas().FillRect({10, 10, 13, 13});
    Canvas().Draw(10, 10, stamp);
    EXPECT_EQ(At(10, 10), clLime);
    EXPECT_EQ(At(11, 11), clNavy);
}

TEST_F(CanvasPixels, TransparentColourDefaultsToTheBottomLeftPixel) {
    TBitmap stamp(2, 2);
    // In a bitmap two pixels high, (0, 1) is the bottom-left corner. `TransparentColor` is left
    // unset on purpose, since an assigned colour would be used instead.
    stamp.Canvas().SetPixel(0, 1, clAqua);
    stamp.Transparent = true;
    EXPECT_EQ(stamp.EffectiveTransparentColor(), clAqua);
}

TEST(CanvasBitmap, ResizingKeepsThePixelsItCan) {
    TBitmap bitmap(4, 4);
    bitmap.Canvas().SetPixel(1, 1, clRed);
    // Wider but lower: the shared 4 by 2 area keeps its pixels, and the added columns are white.
    bitmap.SetSize(8, 2);
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(1, 1), clRed);
    EXPECT_EQ(bitmap.Pixel(7, 1), clWhite);
    TBitmap moved = std::move(bitmap);
    // Drawing after the move checks that the canvas paints on the bitmap's new owner.
    moved.Canvas().SetPixel(0, 0, clBlue);
    EXPECT_EQ(moved.Pixel(0, 0), clBlue);
}

// A bitmap for a screen scaled by 1.5 holds one and a half device pixels per canvas pixel, each canvas
// pixel on whole device pixels.
TEST(CanvasBitmap, AtAPixelRatioCanvasPixelsCoverWholeDevicePixels) {
    TBitmap bitmap(4, 2, 1.5);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Image().size(), QSize(6, 3));
    bitmap.Canvas().Brush.Color = clRed;
    // Canvas pixel 0 runs from 0 to 1.5, rounded to 2, and so fills device columns 0 and 1. Pixel
    // 1 gets column 2 alone, and column 3 already belongs to pixel 2, which stays white.
    bitmap.Canvas().FillRect({0, 0, 1, 2});
    bitmap.Canvas().Brush.Color = clBlue;
    bitmap.Canvas().FillRect({1, 0, 2, 2});
    const auto device = [&bitmap](int x) { return FromQColor(bitmap.Image().pixelColor(x, 1)); };
    EXPECT_EQ(device(0), clRed);
    EXPECT_EQ(device(1), clRed);
    EXPECT_EQ(device(2), clBlue);
    EXPECT_EQ(device(3), clWhite);
    EXPECT_EQ(bitmap.Pixel(1, 1), clBlue);
    EXPECT_EQ(bitmap.Pixel(3, 1), clWhite);
    EXPECT_DOUBLE_EQ(bitmap.Canvas().PixelRatio(), 1.5);

    // Onto a canvas of the same ratio it goes pixel for pixel, from the device pixel its corner lands on.
    TBitmap target(6, 2, 1.5);
    // Canvas x = 1 is device 1.5, rounded to 2, hence the 2 + x below. The six device columns are
    // copied without being scaled a second time.
    target.Canvas().Draw(1, 0, bitmap);
    const QImage& shown = target.Image();
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(shown.pixel(2 + x, 1), bitmap.Image().pixel(x, 1)) << x;

    // A new ratio keeps the size and starts white.
    bitmap.SetPixelRatio(2.0);
    EXPECT_EQ(bitmap.Image().size(), QSize(8, 4));
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
}

// ---- recording ----

TEST(CanvasRecording, KeepsEachCallWithResolvedColours) {
    TRecordingCanvas canvas;
    canvas.Pen.Color = clBtnFace;
    canvas.Pen.Width = 3;
    canvas.Brush.Color = clBtnShadow;
    canvas.Font.Color = clGrayText;
    // `MoveTo` adds no call of its own; its point becomes the start of the line recorded next, so
    // four statements leave three calls.
    canvas.MoveTo(1, 2);
    canvas.LineTo(5, 2);
    canvas.FillRect({0, 0, 4, 4});
    canvas.TextOut(7, 8, "Hi");
    ASSERT_EQ(canvas.Calls().size(), 3u);
    const TCanvasCall& line = canvas.Calls()[0];
    EXPECT_EQ(line.Op, TCanvasOp::Line);
    EXPECT_EQ(line.Points, (std::vector<TPoint>{{1, 2}, {5, 2}}));
    // System colours are stored as the RGB values they resolve to, so tests can compare plain
    // numbers.
    EXPECT_EQ(line.PenColor, 0xF0F0F0u);
    EXPECT_EQ(line.PenWidth, 3);
    EXPECT_EQ(canvas.Calls()[1].BrushColor, 0xA0A0A0u);
    EXPECT_EQ(canvas.Calls()[1].Rect, (TRect{0, 0, 4, 4}));
    EXPECT_EQ(canvas.Calls()[2].Text, "Hi");
    EXPECT_EQ(canvas.Calls()[2].Font.Color, 0x6D6D6Du);
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::TextOut).size(), 1u);
}

} // namespace
