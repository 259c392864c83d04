#pragma once

#include "controls/LedClockTypes.h"
#include "platform/canvas/Color.h"
#include "platform/canvas/Geometry.h"

#include <array>
#include <optional>
#include <vector>

// Where every shape of the LED clock lies. Pure functions of sizes, time and settings: painting only
// draws what these return, and tests check them against exact pixel numbers.
namespace controls {

using platform::TPoint;
using platform::TRect;

// Nearest integer, halves to even.
int RoundHalfEven(double v);

// Angles in degrees, counter-clockwise from twelve o'clock (90 points at nine), reduced into 0 … 359.
int NormalizeAngle(int a);
int PX(int x0, int r, int a);
int PY(int y0, int r, int a);

// 360 − 30 per hour − half a degree per minute, so the hand creeps between the hours.
int HourAngle(int hour, int minute);

struct TLine {
    TPoint From;
    TPoint To;
    friend bool operator==(const TLine&, const TLine&) = default;
};

// The face rectangle F and its half-axes and centre.
struct TClockFace {
    TRect F;
    int Fw = 0;
    int rx = 0;
    int ry = 0;
    int cx = 0;
    int cy = 0;
};

// R is the client rectangle after the bevel; the face keeps the bevel's inset on the far sides too.
TClockFace FaceGeometry(const TRect& R, int layoutWidth, int layoutHeight);

// --- bevels ---

// The two line colours of a bevel style (system colours, resolved when drawn).
struct TBevelPair {
    platform::TColor First = platform::clBlack;
    platform::TColor Second = platform::clBlack;
};
TBevelPair ClockBevelColors(TClockBevel style);

// Ring i (1 … width) of the digital bevel as a polyline of three points: the first colour runs along the
// top and left edges, the second along the right and bottom edges.
std::array<TPoint, 3> DigitalBevelFirstLine(const TRect& R, int i);
std::array<TPoint, 3> DigitalBevelSecondLine(const TRect& R, int i);
TRect DigitalBevelInner(const TRect& R, int bevelWidth);

// The analog bevel: two arcs of the ellipse in Box, the first from UpperRight round to LowerLeft (the
// upper-left half), the second back again; Inner is what is left for the face.
struct TAnalogBevel {
    TRect Box;
    TPoint UpperRight;
    TPoint LowerLeft;
    TRect Inner;
};
TAnalogBevel AnalogBevel(const TRect& R, int bevelWidth);

// --- date text ---
int DateTextLeft(int faceLeft, int Fw, int textWidth);
int AnalogDateTop(const TClockFace& face, int m);
int DigitalDateTop(const TRect& R, int m, int borderWidth);

// --- csClassic ---
TLine ClassicTick(const TClockFace& face, int k);
bool NumberShown(TMarkingStyle marking, int k);
// Top-left corner of the number k whose text is w pixels wide.
TPoint ClassicNumberPlace(const TClockFace& face, int k, int w, int m);
TRect ClassicHub(const TClockFace& face);
TLine HourHand(const TClockFace& face, int hour, int minute);
TLine MinuteHand(const TClockFace& face, int minute);
TLine SecondsHand(const TClockFace& face, int second);

// --- csMovingPoints ---
struct TMovingPointsPicture {
    TRect InnerDisc;
    TPoint MarkerCentre;
    TRect MarkerBox;
    TPoint MarkerFrom;
    TPoint MarkerTo;
    TRect SecondsDot;
};
TMovingPointsPicture MovingPointsGeometry(const TClockFace& face, int hour, int minute, int second);

// --- csPieSlice ---
struct TPieSlicePicture {
    TRect SliceBox;
    TPoint SliceFrom;
    TPoint SliceTo;
    TRect CentreDisc;
    TRect SecondsDot;
};
TPieSlicePicture PieSliceGeometry(const TClockFace& face, int hour, int minute, int second);

// The blend step toward the face colour of the fading marker and slice: 7 early in the hour, 0 (the
// full hand colour) at minute 59. Only meaningful for minute > 0.
int FadeStep(int minute);

// --- csDigital ---

struct TLayoutSize {
    int Width = 0;
    int Height = 0;
};

// The digit area: the width loses the icon strip (iconWidth + borderWidth) when it is reserved and the
// border on both sides, the height loses a text line for the date. Clamped into the unsigned 16-bit
// range so that a clock smaller than its own border gets an empty layout rather than a huge one.
TLayoutSize DigitalLayoutSize(int width, int height, TClockOptions options, bool bellExists, int iconWidth,
                              int borderWidth, int m);

// One of the seven bars, in the order top, upper left, upper right, middle, lower left, lower right,
// bottom.
inline constexpr int BarCount = 7;

struct TDigitShape {
    int Width = 0;     // cw
    int Height = 0;    // hd
    int Thickness = 0; // t
    std::array<std::vector<TPoint>, BarCount> Bars;
};

// The digit image for a layout of w × h; nothing when the clock is too small to hold a digit.
std::optional<TDigitShape> DigitShape(int w, int h, TClockBevel bevel, int bevelWidth, int borderWidth,
                                      int digitLineWidth);

// Whether bar b of digit d is lit.
bool BarLit(int digit, int bar);

// The character cells of the digital face.
struct TDigitalCells {
    TRect Inner;  // F'
    int Step = 0; // cs
    int Top = 0;  // ytop
    int Left = 0; // x of the first cell
    int CellLeft(int index) const { return Left + index * Step; }
};
TDigitalCells DigitalCells(const TClockFace& face, int borderWidth);

// The shapes of a separator in the cell at x, drawn in this order.
struct TSeparatorShape {
    std::optional<TRect> UpperDot;
    std::vector<TPoint> Tail;
    std::optional<TRect> Dot;
    std::optional<TRect> Bar;
};
TSeparatorShape SeparatorGeometry(TSeparator separator, int x, const TDigitalCells& cells, int Fw,
                                  int digitHeight, int digitLineWidth);

// Top-left corners of the alarm bell and the stopwatch icon, in the strip the layout leaves right of the
// digits: the bell at the top, the stopwatch at the bottom, both centred across the strip.
struct TIconPlaces {
    TPoint Bell;
    TPoint StopWatch;
};
TIconPlaces DigitalIconPlaces(const TRect& R, const TClockFace& face, const TDigitalCells& cells,
                              int iconWidth, int iconHeight);

} // namespace controls
