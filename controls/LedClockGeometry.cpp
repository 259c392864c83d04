/*
 * Computes the shapes of the clock's faces, hands, digits, separators and icons as integer
 * coordinates, without drawing anything or keeping state. FaceGeometry turns the drawing rectangle
 * into a centre and two radii, and the analog functions place their points from these through PX
 * and PY. For the digital style, DigitalLayoutSize gives the room, DigitShape the bars of one
 * digit image, and DigitalCells the places where the images go. The last two must agree on margins
 * and on eight cells to a line.
 */
#include "LedClockGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace controls {

int RoundHalfEven(double v) {
    // With the default rounding mode a tie goes to the even number: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

int NormalizeAngle(int a) {
    // The remainder of a negative number is negative in C++, so 360 is added: -30 becomes 330. The
    // tail of the seconds hand reaches such angles.
    return ((a % 360) + 360) % 360;
}

namespace {

double Radians(int a) {
    return NormalizeAngle(a) * std::numbers::pi / 180.0;
}

TPoint Polar(int x0, int y0, int rx, int ry, int a) {
    return TPoint{PX(x0, rx, a), PY(y0, ry, a)};
}

TRect AroundCentre(int cx, int cy, int a, int b) {
    return TRect{cx - a, cy - b, cx + a, cy + b};
}

TRect Shrunk(const TRect& r, int d) {
    return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

} // namespace

int PX(int x0, int r, int a) {
    // Angles run counterclockwise from twelve o'clock, so clock positions are passed as 360 minus
    // their clockwise angle. Three o'clock is 270, whose sine is -1, which puts x at x0 + r.
    return RoundHalfEven(x0 - std::sin(Radians(a)) * r);
}

int PY(int y0, int r, int a) {
    return RoundHalfEven(y0 - std::cos(Radians(a)) * r);
}

int HourAngle(int hour, int minute) {
    // At 3:30 this is 360 - 90 - 15 = 255. Midnight and noon give 360, which Radians brings back
    // to 0.
    return 360 - (hour % 12) * 30 - RoundHalfEven(minute / 60.0 * 30);
}

TClockFace FaceGeometry(const TRect& R, int layoutWidth, int layoutHeight) {
    TClockFace face;
    const int bx = R.Left;
    const int by = R.Top;
    // The left and top margins are repeated on the other side. With R.Left = 2 and a layout width
    // of 80 the face runs from 2 to 78, so rx is 38 and cx is 40.
    face.F = TRect{bx, by, layoutWidth - bx, layoutHeight - by};
    face.Fw = face.F.Right - face.F.Left;
    face.rx = face.Fw / 2;
    face.ry = (face.F.Bottom - face.F.Top) / 2;
    face.cx = face.F.Left + face.rx;
    face.cy = face.F.Top + face.ry;
    return face;
}

TBevelPair ClockBevelColors(TClockBevel style) {
    switch (style) {
    case TClockBevel::cbLowered:
        return {platform::clBtnShadow, platform::clBtnHighlight};
    case TClockBevel::cbRaised:
        return {platform::clBtnHighlight, platform::clBtnShadow};
    case TClockBevel::cbSingle:
    case TClockBevel::cbNone:
        break;
    }
    return {platform::clWindowFrame, platform::clWindowFrame};
}

std::array<TPoint, 3> DigitalBevelFirstLine(const TRect& R, int i) {
    return {TPoint{R.Right - i, R.Top + i - 1}, TPoint{R.Left + i - 1, R.Top + i - 1},
            TPoint{R.Left + i - 1, R.Bottom - i}};
}

std::array<TPoint, 3> DigitalBevelSecondLine(const TRect& R, int i) {
    return {TPoint{R.Right - i, R.Top + i - 1}, TPoint{R.Right - i, R.Bottom - i},
            TPoint{R.Left + i - 1, R.Bottom - i}};
}

TRect DigitalBevelInner(const TRect& R, int bevelWidth) {
    return Shrunk(R, bevelWidth);
}

TAnalogBevel AnalogBevel(const TRect& R, int bevelWidth) {
    TAnalogBevel bevel;
    // A wide pen spreads to both sides of its path, so the path is moved in by half the width. For
    // R from 0 to 80 and width 4 the box is 2 to 77 and the inner rectangle 5 to 75.
    const TRect r = Shrunk(R, bevelWidth / 2);
    bevel.Box = TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
    bevel.UpperRight = TPoint{r.Right - 1, r.Top};
    bevel.LowerLeft = TPoint{r.Left, r.Bottom - 1};
    bevel.Inner = Shrunk(r, bevelWidth / 2 + 1);
    return bevel;
}

int DateTextLeft(int faceLeft, int Fw, int textWidth) {
    // Text wider than the face gives a negative offset and sticks out on both sides.
    return (Fw - textWidth) / 2 + faceLeft;
}

int AnalogDateTop(const TClockFace& face, int m) {
    // Centres the line in the lower half: cy = 40, ry = 40 and m = 14 give 53, with 13 pixels free
    // above and below.
    return face.cy + (face.ry - m) / 2;
}

int DigitalDateTop(const TRect& R, int m, int borderWidth) {
    return R.Bottom - m - borderWidth;
}

TLine ClassicTick(const TClockFace& face, int k) {
    const int a = 360 - 30 * k;
    const int x0 = face.cx - 1;
    const int y0 = face.cy - 1;
    return TLine{Polar(x0, y0, face.rx - 1, face.ry - 1, a), Polar(x0, y0, face.rx - 5, face.ry - 5, a)};
}

bool NumberShown(TMarkingStyle marking, int k) {
    switch (marking) {
    case TMarkingStyle::msAll:
        return true;
    case TMarkingStyle::msQuarters:
        return k % 3 == 0;
    case TMarkingStyle::msNone:
        break;
    }
    return false;
}

TPoint ClassicNumberPlace(const TClockFace& face, int k, int w, int m) {
    const int a = 360 - 30 * k;
    // The radius shrinks by the text width, which keeps wide numbers off the ticks. With cx = rx =
    // 40 and w = 12, the 3 is centred on x = 66 and covers 60 to 72.
    const int x = PX(face.cx, face.rx - w - 2, a);
    const int y = PY(face.cy, face.ry - m / 2 - 4, a);
    return TPoint{x - w / 2, y - m / 2};
}

TRect ClassicHub(const TClockFace& face) {
    return AroundCentre(face.cx, face.cy, face.rx / 10, face.ry / 10);
}

TLine HourHand(const TClockFace& face, int hour, int minute) {
    const int h = HourAngle(hour, minute);
    return TLine{TPoint{face.cx, face.cy}, Polar(face.cx, face.cy, face.rx / 2, face.ry / 2, h)};
}

TLine MinuteHand(const TClockFace& face, int minute) {
    return TLine{TPoint{face.cx, face.cy},
                 Polar(face.cx, face.cy, face.rx - 4, face.ry - 4, 360 - 6 * minute)};
}

TLine SecondsHand(const TClockFace& face, int second) {
    // The tail points opposite the tip.
    const int tail = 180 - 6 * second;
    return TLine{Polar(face.cx, face.cy, 5, 5, tail),
                 Polar(face.cx, face.cy, face.rx - 4, face.ry - 4, 360 - 6 * second)};
}

TMovingPointsPicture MovingPointsGeometry(const TClockFace& face, int hour, int minute, int second) {
    const int rx = face.rx;
    const int ry = face.ry;
    const int h = HourAngle(hour, minute);
    TMovingPointsPicture p;
    // Sized to stay inside the marker's path. With rx = 40 it is 14, and at minute 1 the marker's
    // centre lies at radius 22 with a half-width of 8, so its inner edge is at 14 too.
    const int da = (rx - rx / 5) / 2 - 2;
    const int db = (ry - ry / 5) / 2 - 2;
    p.InnerDisc = AroundCentre(face.cx, face.cy, da, db);

    // The marker moves outward during the hour, from about three fifths of the radius to rx − 2.
    const int a = rx / 5;
    const int b = ry / 5;
    const double fx = (rx - a) / 120.0;
    const double fy = (ry - b) / 120.0;
    // Minute 0 counts as a completed hour and puts the marker at the rim; the formula alone would
    // put it furthest in. With rx = 40, minute 30 gives 8 and thus a radius of 30.
    const int inX = minute == 0 ? 0 : RoundHalfEven((60 - minute) * fx);
    const int inY = minute == 0 ? 0 : RoundHalfEven((60 - minute) * fy);
    p.MarkerCentre = Polar(face.cx, face.cy, rx - 2 - inX, ry - 2 - inY, h);
    const int px = p.MarkerCentre.X;
    const int py = p.MarkerCentre.Y;
    p.MarkerBox = AroundCentre(px, py, a, b);
    // The quarter of the small disc that faces the clock's centre.
    p.MarkerFrom = Polar(px, py, a, b, h + 135);
    // The centre lies in direction h + 180, and 45 degrees to either side of that are h + 135 and
    // h + 225, here written as h - 135.
    p.MarkerTo = Polar(px, py, a, b, h - 135);

    const TPoint dot = Polar(face.cx, face.cy, rx / 3, ry / 3, 360 - 6 * second);
    p.SecondsDot = AroundCentre(dot.X, dot.Y, a / 3, b / 3);
    return p;
}

TPieSlicePicture PieSliceGeometry(const TClockFace& face, int hour, int minute, int second) {
    const int rx = face.rx;
    const int ry = face.ry;
    const int h = HourAngle(hour, minute);
    TPieSlicePicture p;
    const double fx = (rx - rx / 3 - 4) / 60.0;
    const double fy = (ry - ry / 3 - 4) / 60.0;
    // At the full hour the slice takes its largest radius.
    const int steps = minute == 0 ? 60 : minute;
    // Grows from the edge of the centre disc to rx - 4. With rx = 40, minute 15 gives 13 + 6 = 19
    // and the full hour 13 + 23 = 36.
    const int a = rx / 3 + RoundHalfEven(steps * fx);
    const int b = ry / 3 + RoundHalfEven(steps * fy);
    p.SliceBox = AroundCentre(face.cx, face.cy, a, b);
    p.SliceFrom = Polar(face.cx, face.cy, a, b, h);
    p.SliceTo = Polar(face.cx, face.cy, a, b, 0);
    p.CentreDisc = AroundCentre(face.cx, face.cy, rx / 3, ry / 3);
    const TPoint dot = Polar(face.cx, face.cy, rx / 3, ry / 3, 360 - 6 * second);
    p.SecondsDot = AroundCentre(dot.X, dot.Y, rx / 10, ry / 10);
    return p;
}

int FadeStep(int minute) {
    // The minute must be below 60, or the division fails. Minutes 1 to 45 give 7, minute 46 gives
    // 6, minute 58 gives 4 and minute 59 gives 0.
    return RoundHalfEven(7 - 7.0 / (60 - minute));
}

TLayoutSize DigitalLayoutSize(int width, int height, TClockOptions options, bool bellExists, int iconWidth,
                              int borderWidth, int m) {
    const bool strip = options.Contains(TClockOption::coShowKind) ||
                       (options.Contains(TClockOption::coShowAlarm) && bellExists);
    // Width 200 with an icon of 16 and a border of 1 leaves 200 - 16 - 1 - 2 = 181.
    int w = strip ? width - iconWidth - borderWidth : width;
    w -= 2 * borderWidth;
    const int h = options.Contains(TClockOption::coShowDate) ? height - m : height;
    return TLayoutSize{std::clamp(w, 0, 0xFFFF), std::clamp(h, 0, 0xFFFF)};
}

std::optional<TDigitShape> DigitShape(int w, int h, TClockBevel bevel, int bevelWidth, int borderWidth,
                                      int digitLineWidth) {
    if (bevel != TClockBevel::cbNone) {
        w -= 2 * bevelWidth;
        h -= 2 * bevelWidth;
    }
    if (borderWidth > 0) {
        w -= 2 * borderWidth;
        h -= 2 * borderWidth;
    }
    if (w <= 4 || h <= 4)
        return std::nullopt;
    TDigitShape shape;
    // The two extra pixels are for the outline on either side, so digitLineWidth pixels of fill
    // remain.
    const int t = digitLineWidth + 2;
    // An eighth of the width, less 12 pixels for gaps. A w of 16 gives 0.5, which rounds to 0 and
    // is turned away below.
    const int cw = RoundHalfEven((w - 12) * 0.125);
    const int hd = h - 4;
    // A layout narrower than the digit gaps leaves no width for an image.
    if (cw < 1)
        return std::nullopt;
    const int hm = hd / 2;
    const int g = t / 2;
    shape.Width = cw;
    shape.Height = hd;
    shape.Thickness = t;

    const TPoint P1{0, 0}, P2{cw - 1, 0}, P3{t - 1, t - 1}, P4{cw - t, t - 1}, P5{0, hm}, P6{t - 1, hm - g},
        P7{cw - t, hm - g}, P8{cw - 1, hm}, P9{t - 1, hm + g}, P10{cw - t, hm + g}, P11{0, hd - 1},
        P12{cw - 1, hd - 1}, P13{t - 1, hd - t}, P14{cw - t, hd - t};
    // The order is top, upper left, upper right, middle, lower left, lower right, bottom, and
    // BarLit's bits follow it. Neighbouring bars share corner points, so their slanted ends meet.
    shape.Bars = {{
        {P1, P2, P4, P3},
        {P1, P3, P6, P5},
        {P2, P8, P7, P4},
        {P5, P6, P7, P8, P10, P9},
        {P5, P9, P13, P11},
        {P8, P12, P14, P10},
        {P11, P13, P14, P12},
    }};
    return shape;
}

bool BarLit(int digit, int bar) {
    // Rows are digits 0 … 9; bits from the top bar (bit 0) to the bottom bar (bit 6).
    static constexpr std::array<unsigned, 10> Lit = {
        0b1110111, // 0: all but the middle
        0b0100100, // 1
        0b1011101, // 2
        0b1101101, // 3
        0b0101110, // 4
        0b1101011, // 5
        0b1111010, // 6: no top bar
        0b0100101, // 7
        0b1111111, // 8
        0b1101111, // 9: with its bottom bar
    };
    if (digit < 0 || digit > 9 || bar < 0 || bar >= BarCount)
        return false;
    // Digit 1 has bits 2 and 5 set, which are the two right-hand bars.
    return (Lit[static_cast<std::size_t>(digit)] >> bar) & 1u;
}

TDigitalCells DigitalCells(const TClockFace& face, int borderWidth) {
    TDigitalCells cells;
    cells.Inner = Shrunk(face.F, borderWidth);
    // Slightly more than a digit image's width: a face width of 84 with border 1 gives a step of
    // 10 and an image of 9.
    cells.Step = RoundHalfEven((face.Fw - 4) * 0.125);
    // The 2 pixels here match the 4 that DigitShape takes off the height, half above and half
    // below.
    cells.Top = cells.Inner.Top + 2;
    cells.Left = cells.Inner.Left + 2;
    return cells;
}

TSeparatorShape SeparatorGeometry(TSeparator separator, int x, const TDigitalCells& cells, int Fw,
                                  int digitHeight, int digitLineWidth) {
    using enum TSeparator;
    TSeparatorShape shape;
    const int d = digitLineWidth;
    const int ytop = cells.Top;
    const int hd = digitHeight;
    const int sx = x + RoundHalfEven((Fw - 12) * 0.0625) - 3;
    auto dotAt = [&](int v) { return TRect{sx, v, sx + d + 1, v + d + 1}; };

    if (separator == dsDoublePoint || separator == dsSemicolon)
        shape.UpperDot = dotAt(ytop + hd / 3 - 2);

    int v = 0;
    switch (separator) {
    case dsApostrophe:
        v = ytop + 2;
        break;
    case dsComma:
        // Leaves room for the tail, whose tip at v + 2d ends 3 pixels above the digits' lower
        // edge.
        v = ytop + hd - 2 * d - 3;
        break;
    case dsDoublePoint:
    case dsSemicolon:
        v = ytop + (2 * hd) / 3 - 2;
        break;
    case dsPoint:
        v = ytop + hd - d - 1;
        break;
    case dsHyphen:
    case dsNone:
        // This centres the hyphen; dsNone produces no shape, so its value isn't used.
        v = ytop + (hd - d) / 2;
        break;
    }

    if (separator == dsApostrophe || separator == dsComma || separator == dsSemicolon)
        shape.Tail = {TPoint{sx + d / 2, v + d / 2}, TPoint{sx + d, v + d / 2},
                      TPoint{sx + d / 2, v + 2 * d}};
    if (separator == dsApostrophe || separator == dsComma || separator == dsDoublePoint ||
        separator == dsPoint || separator == dsSemicolon)
        shape.Dot = dotAt(v);
    if (separator == dsHyphen) {
        // A sixth of the cell stays free on each side: a step of 12 gives a bar 8 wide, starting
        // at x + 2.
        const int left = x + cells.Step / 6;
        shape.Bar = TRect{left, v, left + RoundHalfEven(cells.Step / 3.0 * 2), v + d + 1};
    }
    return shape;
}

TIconPlaces DigitalIconPlaces(const TRect& R, const TClockFace& face, const TDigitalCells& cells,
                              int iconWidth, int iconHeight) {
    // Centres the icon in the strip between face and edge: from 180 to 200 with an icon of 16 it
    // starts at 182.
    const int left = face.F.Right + (R.Right - face.F.Right - iconWidth) / 2;
    return TIconPlaces{TPoint{left, cells.Top}, TPoint{left, cells.Inner.Bottom - 2 - iconHeight}};
}

} // namespace controls
