// The LED clock's shapes as pure numbers: the main window's 65 × 65 face, the moving-points and pie-slice
// pictures, the seven-segment layout, the colour blends and the time decoding they all start from.
#include "controls/LedClockColors.h"
#include "controls/LedClockGeometry.h"
#include "controls/LedClockTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace controls;
using platform::TPoint;
using platform::TRect;

namespace {

// Right and bottom are exclusive, so this face covers pixels 0 to 64 and 32 is its exact middle
// pixel. The expected numbers of the analogue picture tests below are worked out for this centre
// and radius, so changing the size here invalidates them together.
TClockFace MainWindowFace() {
    return FaceGeometry(TRect{0, 0, 65, 65}, 65, 65);
}

} // namespace

TEST(LedClockFace, MainWindowClockHasItsCentreAndRadiiAt32) {
    const TClockFace face = MainWindowFace();
    EXPECT_EQ(face.F, (TRect{0, 0, 65, 65}));
    EXPECT_EQ(face.Fw, 65);
    EXPECT_EQ(face.cx, 32);
    EXPECT_EQ(face.cy, 32);
    EXPECT_EQ(face.rx, 32);
    EXPECT_EQ(face.ry, 32);
}

// The first inset is half the bevel width, 4 / 2 = 2. Box stores the far corner as the last pixel
// inside that inset, 80 − 2 − 1 = 77 and 60 − 2 − 1 = 57, while Inner has exclusive far sides
// again: 80 − 2 − 3 = 75 and 60 − 2 − 3 = 55.
TEST(LedClockFace, BevelInsetIsKeptOnTheFarSides) {
    // A raised bevel of width 4 on an 80 × 60 clock: R shrinks by 2, then by 3.
    const TAnalogBevel bevel = AnalogBevel(TRect{0, 0, 80, 60}, 4);
    EXPECT_EQ(bevel.Box, (TRect{2, 2, 77, 57}));
    EXPECT_EQ(bevel.UpperRight, (TPoint{77, 2}));
    EXPECT_EQ(bevel.LowerLeft, (TPoint{2, 57}));
    EXPECT_EQ(bevel.Inner, (TRect{5, 5, 75, 55}));
    // The inset is equal on all four sides, so the centre stays that of the whole clock, (5 + 75)
    // / 2 = 40 and (5 + 55) / 2 = 30.
    const TClockFace face = FaceGeometry(bevel.Inner, 80, 60);
    EXPECT_EQ(face.F, (TRect{5, 5, 75, 55}));
    EXPECT_EQ(face.cx, 40);
    EXPECT_EQ(face.cy, 30);
}

struct PointCase {
    // Serves as the centre coordinate on both axes: the test passes it to PX and to PY.
    int x0;
    int r;
    // Angle in degrees, counted against the clock's direction.
    int a;
    int x;
    int y;
};

class LedClockPointFunctions : public ::testing::TestWithParam<PointCase> {};

// The expected points follow x = x0 − r·sin a and y = x0 − r·cos a, with y growing downwards. For
// 255°, sin is −0.966 and cos −0.259, so a radius of 16 gives 47.45 and 36.14, rounded to 47 and
// 36.
TEST_P(LedClockPointFunctions, CountCounterClockwiseFromTwelveAndRoundToNearest) {
    const PointCase c = GetParam();
    EXPECT_EQ(PX(c.x0, c.r, c.a), c.x);
    EXPECT_EQ(PY(c.x0, c.r, c.a), c.y);
}

INSTANTIATE_TEST_SUITE_P(Angles, LedClockPointFunctions,
                         ::testing::Values(PointCase{32, 10, 0, 32, 22},   // twelve o'clock is up
                                           PointCase{32, 10, 90, 22, 32},  // 90 is nine o'clock
                                           PointCase{32, 10, 270, 42, 32}, // three o'clock
                                           PointCase{32, 10, 630, 42, 32}, // reduced modulo 360
                                           PointCase{32, 10, -90, 42, 32}, // negative angles too
                                           PointCase{32, 10, 180, 32, 42}, // six o'clock
                                           PointCase{32, 16, 255, 47, 36}, // 32 + 15.45, 32 + 4.14
                                           PointCase{53, 6, 35, 50, 48})); // 53 − 3.44, 53 − 4.91

struct HourAngleCase {
    int hour;
    int minute;
    int angle;
};

class LedClockHourAngle : public ::testing::TestWithParam<HourAngleCase> {};

// The angle is 360 − 30 × (hour mod 12) − Round(minute / 2): 3:30 gives 360 − 90 − 15 = 255.
// Twelve o'clock comes out as 360 but 11:59 as 0, so code that compares angles must treat the two
// as one direction; PX and PY do so by reducing modulo 360.
TEST_P(LedClockHourAngle, CreepsHalfADegreePerMinute) {
    EXPECT_EQ(HourAngle(GetParam().hour, GetParam().minute), GetParam().angle);
}

INSTANTIATE_TEST_SUITE_P(Times, LedClockHourAngle,
                         ::testing::Values(HourAngleCase{3, 30, 255}, HourAngleCase{3, 20, 260},
                                           HourAngleCase{0, 0, 360}, HourAngleCase{12, 0, 360},
                                           HourAngleCase{15, 30, 255},
                                           // half degrees round to even: 29.5 to 30, 0.5 to 0, 1.5 to 2
                                           HourAngleCase{11, 59, 0}, HourAngleCase{6, 1, 180},
                                           HourAngleCase{6, 3, 178}));

// The ticks fit a circle of radius 31 around 31, 31, one pixel less than the face's own centre and
// radius: twelve starts at 31 − 31 = 0 and three at 31 + 31 = 62. Both run 4 pixels inwards from
// there.
TEST(LedClockClassic, TicksAtTwelveAndThree) {
    const TClockFace face = MainWindowFace();
    EXPECT_EQ(ClassicTick(face, 12), (TLine{{31, 0}, {31, 4}}));
    EXPECT_EQ(ClassicTick(face, 3), (TLine{{62, 31}, {58, 31}}));
}

TEST(LedClockClassic, HubAndHandsAtHalfPastThree) {
    const TClockFace face = MainWindowFace();
    // The hub reaches 3 pixels either side of the centre, 32 − 3 = 29 and 32 + 3 = 35.
    EXPECT_EQ(ClassicHub(face), (TRect{29, 29, 35, 35}));
    // The tip is the point at radius 16 and HourAngle(3, 30) = 255, the same 47, 36 that the point
    // function table expects.
    EXPECT_EQ(HourHand(face, 3, 30), (TLine{{32, 32}, {47, 36}}));
    EXPECT_EQ(MinuteHand(face, 30), (TLine{{32, 32}, {32, 60}}));
    // The seconds hand has a tail: it starts 5 pixels behind the centre and ends 28 beyond it. At
    // 15 seconds that is 32 − 5 = 27 to 32 + 28 = 60, and at 45 seconds the mirror image, 37 to 4.
    EXPECT_EQ(SecondsHand(face, 15), (TLine{{27, 32}, {60, 32}}));
    EXPECT_EQ(SecondsHand(face, 45), (TLine{{37, 32}, {4, 32}}));
}

TEST(LedClockClassic, NumbersShownByMarkingStyle) {
    for (int k = 1; k <= 12; ++k) {
        EXPECT_FALSE(NumberShown(TMarkingStyle::msNone, k)) << k;
        EXPECT_TRUE(NumberShown(TMarkingStyle::msAll, k)) << k;
        EXPECT_EQ(NumberShown(TMarkingStyle::msQuarters, k), k == 3 || k == 6 || k == 9 || k == 12) << k;
    }
}

// The place returned is the text's top left corner, found by taking half the width and height,
// rounded down, from the centre point. For "3" that is 55 − 3 = 52 and 32 − 7 = 25. The horizontal
// radius is 2 larger than the vertical one.
TEST(LedClockClassic, NumberIsCentredOnItsPlaceInsideTheRim) {
    // "3" 7 pixels wide in a 15-pixel line: centre at PX(32, 23, 270) = 55, PY(32, 21, 270) = 32.
    EXPECT_EQ(ClassicNumberPlace(MainWindowFace(), 3, 7, 15), (TPoint{52, 25}));
    // "12" 14 wide: centre at (32, PY(32, 21, 0) = 11).
    EXPECT_EQ(ClassicNumberPlace(MainWindowFace(), 12, 14, 15), (TPoint{25, 4}));
}

TEST(LedClockMovingPoints, PictureAtTwentyPastThree) {
    const TMovingPointsPicture p = MovingPointsGeometry(MainWindowFace(), 3, 20, 15);
    EXPECT_EQ(p.InnerDisc, (TRect{21, 21, 43, 43}));
    // With 40 minutes to go, the marker is 40 × 26 / 120 = 8.67 inside radius 30, so about 21 from
    // the centre. At HourAngle(3, 20) = 260 this gives 32 + 20.7 = 53 and 32 + 3.6 = 36.
    EXPECT_EQ(p.MarkerCentre, (TPoint{53, 36}));
    EXPECT_EQ(p.MarkerBox, (TRect{47, 30, 59, 42}));
    // From and To lie on the marker's own circle of radius 6, at 135° either side of the hour
    // angle: 260 + 135 = 395, which is 35°, gives 50, 31, and 260 − 135 = 125° gives 48, 39.
    EXPECT_EQ(p.MarkerFrom, (TPoint{50, 31}));
    EXPECT_EQ(p.MarkerTo, (TPoint{48, 39}));
    EXPECT_EQ(p.SecondsDot, (TRect{40, 30, 44, 34}));
}

struct MarkerDistanceCase {
    int minute;
    int distance; // from the centre, straight up at twelve o'clock
};

class LedClockMarkerDistance : public ::testing::TestWithParam<MarkerDistanceCase> {};

TEST_P(LedClockMarkerDistance, MovesOutwardDuringTheHour) {
    // At 0:mm the hour angle is 360 − Round(mm / 2), close enough to twelve for minutes 0 and 1.
    const TMovingPointsPicture p = MovingPointsGeometry(MainWindowFace(), 0, GetParam().minute, 0);
    // Both minutes give an hour angle of 360, since 0.5 rounds to 0, so x stays 32 and only the
    // distance shows. Minute 0 has to count as 60: put into the distance formula as 0 it would
    // give 30 − 13 = 17 instead of 30.
    EXPECT_EQ(p.MarkerCentre, (TPoint{32, 32 - GetParam().distance}));
}

// (60 − M) × 26 / 120 inward from rx − 2 = 30; at the full hour the marker stands at the rim.
INSTANTIATE_TEST_SUITE_P(Minutes, LedClockMarkerDistance,
                         ::testing::Values(MarkerDistanceCase{0, 30}, MarkerDistanceCase{1, 17}));

TEST(LedClockPieSlice, PictureAtTwentyPastThree) {
    const TPieSlicePicture p = PieSliceGeometry(MainWindowFace(), 3, 20, 15);
    EXPECT_EQ(p.SliceBox, (TRect{16, 16, 48, 48}));
    // This end lies in the hour direction at the slice's radius: 16 at 260° gives 32 + 15.76 = 48
    // and 32 + 2.78 = 35. The other end is straight up, 32 − 16 = 16.
    EXPECT_EQ(p.SliceFrom, (TPoint{48, 35}));
    EXPECT_EQ(p.SliceTo, (TPoint{32, 16}));
    EXPECT_EQ(p.CentreDisc, (TRect{22, 22, 42, 42}));
    // The dot is centred on the edge of the centre disc: radius 10 at three o'clock is 42, 32,
    // with 3 pixels to each side.
    EXPECT_EQ(p.SecondsDot, (TRect{39, 29, 45, 35}));
}

struct SliceRadiusCase {
    int minute;
    int radius;
};

class LedClockSliceRadius : public ::testing::TestWithParam<SliceRadiusCase> {};

// The radii for minutes 1 to 59 fit 10 + 18 × minute / 60, rounded: 10.3 to 10, 16 at minute 20,
// 27.7 to 28. Minute 0 is again taken as the full hour, 28 and not 10.
TEST_P(LedClockSliceRadius, GrowsWithTheMinutesAndIsFullAtTheHour) {
    const TPieSlicePicture p = PieSliceGeometry(MainWindowFace(), 3, GetParam().minute, 0);
    const int r = GetParam().radius;
    EXPECT_EQ(p.SliceBox, (TRect{32 - r, 32 - r, 32 + r, 32 + r}));
}

// At minute 1 the slice is as large as the centre disc (10), which hides it.
INSTANTIATE_TEST_SUITE_P(Minutes, LedClockSliceRadius,
                         ::testing::Values(SliceRadiusCase{0, 28}, SliceRadiusCase{1, 10},
                                           SliceRadiusCase{20, 16}, SliceRadiusCase{59, 28}));

// Hours 0 and 12 share the angle 360, so the slice has no opening between its ends. Drawing code
// has to expect this case, as equal end points alone do not tell an empty slice from a full one.
TEST(LedClockPieSlice, StartAndEndCoincideAtTwelve) {
    for (int hour : {0, 12}) {
        const TPieSlicePicture p = PieSliceGeometry(MainWindowFace(), hour, 0, 0);
        EXPECT_EQ(p.SliceFrom, p.SliceTo) << hour;
    }
}

// The step is 7 − 7 / (60 − minute), rounded, and counts ninths of the way to the background.
// Minute 1 gives 7 − 7/59 = 6.88, so 7; minute 59 gives 7 − 7 = 0, the plain hands colour.
TEST(LedClockFading, FaintEarlyInTheHourAndFullAtMinute59) {
    EXPECT_EQ(FadeStep(1), 7);
    EXPECT_EQ(FadeStep(52), 6); // 7 − 7/8 = 6.125
    EXPECT_EQ(FadeStep(57), 5); // 7 − 7/3 = 4.67
    EXPECT_EQ(FadeStep(59), 0);
    TClockColors colors;
    EXPECT_EQ(MarkerColor(colors, true, 59), colors.Hands());
    // The full hour shows the undimmed colour even with fading on, matching the marker's place at
    // the rim.
    EXPECT_EQ(MarkerColor(colors, true, 0), colors.Hands());
    EXPECT_EQ(MarkerColor(colors, false, 1), colors.Hands());
    EXPECT_EQ(MarkerColor(colors, true, 1), BlendColor(colors.Hands(), colors.Background(), 7));
}

// --- the digital face ---

TEST(LedClockDigital, LayoutOfA200By60Clock) {
    const TClockOptions options{TClockOption::coDrawDigitShapes, TClockOption::coShowSeconds};
    // The border comes off the width twice, 200 − 2 × 1 = 198. Without the date the height stays
    // whole.
    const TLayoutSize layout = DigitalLayoutSize(200, 60, options, true, 10, 1, 15);
    EXPECT_EQ(layout.Width, 198);
    EXPECT_EQ(layout.Height, 60);

    const auto digit = DigitShape(layout.Width, layout.Height, TClockBevel::cbNone, 1, 1, 3);
    // Stops the test here if there is no digit, because the lines below dereference the optional.
    ASSERT_TRUE(digit.has_value());
    EXPECT_EQ(digit->Width, 23);
    EXPECT_EQ(digit->Height, 54);
    EXPECT_EQ(digit->Thickness, 5);

    // The width is divided into eight cells, 198 / 8 = 24 after rounding down, and cell i starts
    // at 3 + 24 × i. Cells 2 and 5 hold the separators, which is why the digit list skips them.
    const TDigitalCells cells = DigitalCells(FaceGeometry(TRect{0, 0, 200, 60}, 198, 60), 1);
    EXPECT_EQ(cells.Step, 24);
    EXPECT_EQ(cells.Top, 3);
    const int digitCells[] = {0, 1, 3, 4, 6, 7};
    const int expectedLeft[] = {3, 27, 75, 99, 147, 171};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cells.CellLeft(digitCells[i]), expectedLeft[i]) << i;

    const TSeparatorShape colon =
        SeparatorGeometry(TSeparator::dsDoublePoint, cells.CellLeft(2), cells, 198, 54, 3);
    ASSERT_TRUE(colon.UpperDot && colon.Dot);
    // The two dots are centred at one and two thirds of the digit height: 3 + 18 = 21 and 3 + 36 =
    // 39, less half the dot's 4 pixels, give the tops 19 and 37.
    EXPECT_EQ(*colon.UpperDot, (TRect{60, 19, 64, 23}));
    EXPECT_EQ(*colon.Dot, (TRect{60, 37, 64, 41}));
    EXPECT_TRUE(colon.Tail.empty());
    EXPECT_FALSE(colon.Bar);
}

struct StripCase {
    TClockOptions options;
    bool bellExists;
    int width;
    int height;
};

class LedClockDigitalStrip : public ::testing::TestWithParam<StripCase> {};

// The strip costs 10 + 2 = 12 pixels, so 196 becomes 184. The kind icon reserves it whether or not
// the bell exists, the alarm option only with a bell. The date takes its line of 15 from the
// height instead, 60 − 15 = 45.
TEST_P(LedClockDigitalStrip, KindOrAlarmReserveTheIconWidthPlusTheBorder) {
    const StripCase c = GetParam();
    const TLayoutSize layout = DigitalLayoutSize(200, 60, c.options, c.bellExists, 10, 2, 15);
    EXPECT_EQ(layout.Width, c.width);
    EXPECT_EQ(layout.Height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Options, LedClockDigitalStrip,
                         ::testing::Values(StripCase{{}, true, 196, 60},
                                           StripCase{{TClockOption::coShowKind}, true, 184, 60},
                                           StripCase{{TClockOption::coShowKind}, false, 184, 60},
                                           StripCase{{TClockOption::coShowAlarm}, true, 184, 60},
                                           StripCase{{TClockOption::coShowAlarm}, false, 196, 60},
                                           StripCase{{TClockOption::coShowDate}, true, 196, 45}));

// The subtractions would go negative, 12 − 10 − 15 = −13 across and 10 − 15 = −5 down; both are
// held at 0 so that later code gets no negative sizes.
TEST(LedClockDigital, ClockSmallerThanItsBorderGetsAnEmptyLayout) {
    const TClockOptions options{TClockOption::coShowKind, TClockOption::coShowDate};
    const TLayoutSize layout = DigitalLayoutSize(12, 10, options, true, 10, 5, 15);
    EXPECT_EQ(layout.Width, 0);
    EXPECT_EQ(layout.Height, 0);
}

struct DigitTooSmallCase {
    int w;
    int h;
    TClockBevel bevel;
};

class LedClockDigitTooSmall : public ::testing::TestWithParam<DigitTooSmallCase> {};

// Too little room is reported as an empty optional, so callers must test the result before using
// it. A width of 9 fails because, less the border, it leaves under one pixel for each of the eight
// cells.
TEST_P(LedClockDigitTooSmall, BuildsNoImage) {
    const DigitTooSmallCase c = GetParam();
    EXPECT_FALSE(DigitShape(c.w, c.h, c.bevel, 2, 1, 3).has_value());
}

INSTANTIATE_TEST_SUITE_P(Sizes, LedClockDigitTooSmall,
                         ::testing::Values(DigitTooSmallCase{6, 60,
                                                             TClockBevel::cbNone}, // w 4 after the border
                                           DigitTooSmallCase{60, 6, TClockBevel::cbNone},    // h 4
                                           DigitTooSmallCase{10, 60, TClockBevel::cbRaised}, // bevel leaves 4
                                           DigitTooSmallCase{9, 60, TClockBevel::cbNone})); // no width for cw

// Points are pixel positions from 0 to size − 1, so a digit of 23 × 54 ends at 22 and 53. With
// thickness 5 the inner edges lie 4 further in, and the middle bar spans 27 ± 2 with pointed ends
// at x 0 and 22.
TEST(LedClockDigital, BarsMeetAtTheMiddleAndTheCorners) {
    const auto digit = DigitShape(198, 60, TClockBevel::cbNone, 1, 1, 3);
    ASSERT_TRUE(digit.has_value());
    // top: P1 P2 P4 P3; middle: P5 P6 P7 P8 P10 P9 with hm = 27, g = 2.
    EXPECT_EQ(digit->Bars[0], (std::vector<TPoint>{{0, 0}, {22, 0}, {18, 4}, {4, 4}}));
    EXPECT_EQ(digit->Bars[3], (std::vector<TPoint>{{0, 27}, {4, 25}, {18, 25}, {22, 27}, {18, 29}, {4, 29}}));
    EXPECT_EQ(digit->Bars[6], (std::vector<TPoint>{{0, 53}, {4, 49}, {18, 49}, {22, 53}}));
}

struct SeparatorCase {
    TSeparator separator;
    bool upperDot;
    bool tail;
    bool dot;
    bool bar;
    // Not read for dsNone, which has no mark to place.
    int v; // top of the main mark
};

class LedClockSeparators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(LedClockSeparators, MarkSitsAtItsHeight) {
    const SeparatorCase c = GetParam();
    const TDigitalCells cells = DigitalCells(FaceGeometry(TRect{0, 0, 200, 60}, 198, 60), 1);
    // 51 is the left edge of cell 2, 3 + 2 × 24, the first separator's cell.
    const TSeparatorShape s = SeparatorGeometry(c.separator, 51, cells, 198, 54, 3);
    EXPECT_EQ(s.UpperDot.has_value(), c.upperDot);
    EXPECT_EQ(!s.Tail.empty(), c.tail);
    EXPECT_EQ(s.Dot.has_value(), c.dot);
    EXPECT_EQ(s.Bar.has_value(), c.bar);
    if (s.Dot) {
        EXPECT_EQ(*s.Dot, (TRect{60, c.v, 64, c.v + 4}));
    }
    // The tail is a triangle tied to the dot's top v: it begins one pixel inside the dot and its
    // tip, at v + 6, comes out below the dot, whose exclusive bottom is v + 4.
    if (!s.Tail.empty()) {
        EXPECT_EQ(s.Tail, (std::vector<TPoint>{{61, c.v + 1}, {63, c.v + 1}, {61, c.v + 6}}));
    }
    // The bar is centred in the cell, 51 + 12 = 63 with 8 to each side, and at half the digit
    // height, 3 + 27 − 2 = 28.
    if (s.Bar) {
        EXPECT_EQ(*s.Bar, (TRect{55, c.v, 71, c.v + 4}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LedClockSeparators,
    ::testing::Values(SeparatorCase{TSeparator::dsApostrophe, false, true, true, false, 5},
                      SeparatorCase{TSeparator::dsComma, false, true, true, false, 48},
                      SeparatorCase{TSeparator::dsDoublePoint, true, false, true, false, 37},
                      SeparatorCase{TSeparator::dsSemicolon, true, true, true, false, 37},
                      SeparatorCase{TSeparator::dsPoint, false, false, true, false, 53},
                      SeparatorCase{TSeparator::dsHyphen, false, false, false, true, 28},
                      SeparatorCase{TSeparator::dsNone, false, false, false, false, 0}));

TEST(LedClockDigital, IconsSitInTheStripRightOfTheDigits) {
    // 200 × 60, border 1, with the strip: layout 187, the strip is 13 wide.
    const TClockFace face = FaceGeometry(TRect{0, 0, 200, 60}, 187, 60);
    const TDigitalCells cells = DigitalCells(face, 1);
    const TIconPlaces places = DigitalIconPlaces(TRect{0, 0, 200, 60}, face, cells, 10, 10);
    // The bell is one border right of the digits, 187 + 1, level with their top. The stopwatch
    // ends level with their bottom, 60 − 3 − 10 = 47.
    EXPECT_EQ(places.Bell, (TPoint{188, 3}));
    EXPECT_EQ(places.StopWatch, (TPoint{188, 47}));
}

// --- colours ---

TEST(LedClockColors, UnlitSegmentsWithTheInitialColours) {
    const TDerivedClockColors derived = DeriveClockColors(TClockColors{}, 6);
    // Six ninths of the way from the segment colour to the background: 255 − 204 × 6/9 = 119
    // (0x77) and 0 + 51 × 6/9 = 34 (0x22).
    EXPECT_EQ(derived.UnlitSegment, 0x772222u);
    EXPECT_EQ(derived.Outline, BlendColor(0x333333, platform::clBlack, 3));
    // A dark face gets lighter ticks.
    EXPECT_EQ(derived.Tick, BlendColor(0x333333, platform::clWhite, 5));
    EXPECT_EQ(derived.Tick, 0xA4A4A4u);
}

TEST(LedClockColors, TicksOnTheMainWindowsLightFaceAreDarker) {
    TClockColors colors;
    colors.SetBackground(platform::clBtnFace);
    colors.SetBorder(0xC0C0C0);
    colors.SetHands(platform::cl3DDkShadow);
    colors.SetNumbers(0x800080);
    // The literal below holds only for this system colour: 240 − 240 × 5/9 = 106.7, rounded to
    // 107, which is 0x6B.
    ASSERT_EQ(platform::ColorToRGB(colors.Background()), 0xF0F0F0u);
    EXPECT_EQ(DeriveClockColors(colors, 6).Tick, 0x6B6B6Bu);
}

struct BlendCase {
    TColor c1;
    TColor c2;
    int k;
    TColor result;
};

class LedClockBlend : public ::testing::TestWithParam<BlendCase> {};

// k runs from 0, the first colour unchanged, to 9, the second colour exactly. Channels round to
// the nearest value, and the lowest byte of a TColor is red.
TEST_P(LedClockBlend, MovesEachChannelInNinths) {
    EXPECT_EQ(BlendColor(GetParam().c1, GetParam().c2, GetParam().k), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Colors, LedClockBlend,
                         ::testing::Values(BlendCase{0xFF0000, 0x333333, 6, 0x772222},
                                           BlendCase{0xF0F0F0, 0x000000, 5, 0x6B6B6B},
                                           BlendCase{0x123456, 0xABCDEF, 0, 0x123456},
                                           BlendCase{0x123456, 0xABCDEF, 9, 0xABCDEF},
                                           // channels move independently: red up, green down, blue still
                                           BlendCase{0x00FF00, 0x000009, 3, 0x00AA03},
                                           // system colours are resolved first: clBtnFace is F0F0F0
                                           BlendCase{platform::clBtnFace, 0x000000, 5, 0x6B6B6B}));

TEST(LedClockColors, ColourSetTellsItsOwnerOfChangesOnly) {
    TClockColors colors;
    int changes = 0;
    colors.OnChange = [&changes] { ++changes; };
    colors.SetHands(0x800000); // the initial value
    EXPECT_EQ(changes, 0);
    colors.SetHands(0x123456);
    EXPECT_EQ(changes, 1);
    TClockColors other;
    other.SetNumbers(0x00FF00);
    // Assign replaces all colours, so hands falls back to the initial value while numbers changes.
    // Two colours differ, yet the owner is told once, and its handler survives although the source
    // has none.
    colors.Assign(other);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(colors.Hands(), 0x800000u);
    EXPECT_EQ(colors.Numbers(), 0x00FF00u);
    // A copy takes the colours, not the owner.
    const TClockColors copy = colors;
    EXPECT_FALSE(copy.OnChange);
}

// --- time ---

struct DecodeCase {
    // Days since 30 December 1899; the fraction is the time of day.
    TDateTime t;
    int hour;
    int minute;
    int second;
};

class LedClockDecode : public ::testing::TestWithParam<DecodeCase> {};

// Fractions such as 7/24 have no exact binary form, so cutting off instead of rounding could turn
// 7:00:00 into 6:59:59.
TEST_P(LedClockDecode, TimeOfDayRoundedToTheMillisecond) {
    const auto time = DecodeTimeOfDay(GetParam().t);
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->Hour, GetParam().hour);
    EXPECT_EQ(time->Minute, GetParam().minute);
    EXPECT_EQ(time->Second, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LedClockDecode,
    ::testing::Values(DecodeCase{46371.0 + 7.0 / 24, 7, 0, 0}, DecodeCase{0.0, 0, 0, 0},
                      DecodeCase{EncodeDateTime(2026, 12, 15, 3, 30, 15), 3, 30, 15},
                      DecodeCase{EncodeDateTime(2026, 12, 15, 23, 59, 59), 23, 59, 59},
                      // 0.4 ms before midnight rounds into the next day, never to hour 24
                      DecodeCase{46372.0 - 0.0004 / 86400, 0, 0, 0},
                      // a stopwatch time of 1 h 2 min 3 s
                      DecodeCase{(3600.0 + 123.0) / 86400, 1, 2, 3}));

// Finite values fail too: the day number must lie in the supported date range, so a test for NaN
// and infinity alone would not do.
TEST(LedClockDecode, ValuesThatAreNoDateFail) {
    EXPECT_FALSE(DecodeTimeOfDay(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(DecodeTimeOfDay(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(DecodeTimeOfDay(1e300));
    EXPECT_FALSE(DecodeTimeOfDay(-1e7));
}

// The zero padding fixes the positions: characters 2 and 5 are the dots, like the separator cells
// of the digital face.
TEST(LedClockTime, FormatsEightCharacters) {
    EXPECT_EQ(FormatClockTime(TTimeOfDay{3, 30, 15}), "03.30.15");
    EXPECT_EQ(FormatClockTime(TTimeOfDay{23, 5, 9}), "23.05.09");
}

// Exact comparison works here because 0, 2.5 and whole day numbers are represented exactly in a
// double.
TEST(LedClockTime, EncodeMatchesTheDayCount) {
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_EQ(EncodeDateTime(1900, 1, 1, 12, 0, 0), 2.5);
    EXPECT_EQ(DatePart(EncodeDateTime(2026, 12, 15, 7, 0, 0)), 46371.0);
}
