/*
 * Turns the look of a panel into a list of coloured lines without drawing anything itself.
 * BorderStrokes puts the frame lines first, then shades the top left and the bottom right edge in
 * two passes from the inside outwards. Each pass starts from the face colour and feeds the last
 * shade back into Lighten or Darken, so the contrast grows towards the rim.
 */
#include "controls/BorderShading.h"

#include <algorithm>

namespace controls {

using platform::BlueOf;
using platform::ColorToRGB;
using platform::GreenOf;
using platform::RedOf;
using platform::RGBColor;

TColor Lighten(TColor c) {
    const TColor rgb = ColorToRGB(c);
    const auto up = [](int channel) { return channel < 252 ? channel + 3 : 255; };
    return RGBColor(up(RedOf(rgb)), up(GreenOf(rgb)), up(BlueOf(rgb)));
}

TColor Darken(TColor c, int amount, int width) {
    const TColor rgb = ColorToRGB(c);
    // Adding 1 keeps the divisor above zero for an amount of 0; negative amounts must not get
    // here. Amount 9 with width 6 gives max(10, 0) = 10, and with width 200 it gives max(10, 20) =
    // 20.
    const unsigned divisor = static_cast<unsigned>(amount) + 1u;
    const int step = static_cast<int>(std::max(divisor, static_cast<unsigned>(width) / divisor));
    const auto down = [step](int channel) { return channel > step ? channel - step : 0; };
    return RGBColor(down(RedOf(rgb)), down(GreenOf(rgb)), down(BlueOf(rgb)));
}

int ClampBorderWidth(int value, int width, int height) {
    value = std::max(0, value);
    // Opposite borders may meet but not overlap: 30 asked of a 100 by 40 panel becomes min(20, 50)
    // = 20.
    if (2 * value >= height || 2 * value >= width)
        value = std::min(height / 2, width / 2);
    return value;
}

std::vector<TPenStroke> BorderStrokes(const TBorderLook& look) {
    const int w = look.Width;
    const int h = look.Height;
    const int bw = look.BorderWidth;
    std::vector<TPenStroke> strokes;

    int outer = 0;
    if (look.FrameShow) {
        strokes.push_back({look.FrameColor, {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}}});
        outer = 1;
    }
    int inner = 0;
    if (look.InnerFrameShow) {
        strokes.push_back(
            {look.InnerFrameColor,
             {{bw - 1, bw - 1}, {w - bw, bw - 1}, {w - bw, h - bw}, {bw - 1, h - bw}, {bw - 1, bw - 1}}});
        inner = 1;
    }
    if (bw <= 0)
        return strokes;

    // A lamp is dark on both edges. The other modes darken one edge and lighten the other, which
    // makes them look raised or sunken.
    const bool darkTopLeft = look.Mode == MLed || look.Direction == bdDown;
    const bool darkBottomRight = look.Mode == MLed || look.Direction == bdUp;
    const auto next = [&](TColor c, bool dark) { return dark ? Darken(c, look.BorderDark, bw) : Lighten(c); };

    TColor c = look.Color;
    // The frame lines keep their own pixels: with a border of 6 and both frames shown, i runs from
    // 4 to 1, leaving 5 to the inner frame and 0 to the outer.
    for (int i = bw - 1 - inner; i >= outer; --i) {
        c = next(c, darkTopLeft);
        strokes.push_back({c, {{i, h - i - outer}, {i, i}, {w - i, i}}});
    }
    c = look.Color;
    for (int i = bw - 1 - inner; i >= outer; --i) {
        c = next(c, darkBottomRight);
        strokes.push_back({c, {{w - i - outer, i}, {w - i - outer, h - i - outer}, {i, h - i - outer}}});
    }
    return strokes;
}

} // namespace controls
