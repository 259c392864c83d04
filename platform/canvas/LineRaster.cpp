/*
 * Works out which pixels a one-pixel line sets. LinePixels walks the line, PenPixelOn decides by
 * position whether the pen style sets a pixel, and LineRuns combines the two into rectangles ready
 * to fill.
 */
#include "platform/canvas/LineRaster.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

std::vector<TPoint> LinePixels(TPoint from, TPoint to) {
    std::vector<TPoint> pixels;
    const int dx = std::abs(to.X - from.X);
    // Kept negative, so that err can hold the balance of both axes in one number.
    const int dy = -std::abs(to.Y - from.Y);
    const int sx = from.X < to.X ? 1 : -1;
    const int sy = from.Y < to.Y ? 1 : -1;
    int err = dx + dy;
    int x = from.X;
    int y = from.Y;
    pixels.reserve(static_cast<std::size_t>(std::max(dx, -dy)));
    // The test comes before the push, which leaves the end pixel out. From (0, 0) to (3, 1) the
    // pixels are (0, 0), (1, 0) and (2, 1).
    while (x != to.X || y != to.Y) {
        pixels.push_back(TPoint{x, y});
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

bool PenPixelOn(TPenStyle style, int n) {
    switch (style) {
    case TPenStyle::psSolid:
        return true;
    case TPenStyle::psClear:
        return false;
    case TPenStyle::psDash:
        return n % 24 < 18;
    case TPenStyle::psDot:
        return n % 6 < 3;
    case TPenStyle::psDashDot: {
        // Pixel 55 falls on 25 of the pattern, inside the short dash.
        const int m = n % 30; // 18 on, 6 off, 3 on, 3 off
        return m < 18 || (m >= 24 && m < 27);
    }
    case TPenStyle::psDashDotDot: {
        const int m = n % 36; // 18 on, 6 off, 3 on, 3 off, 3 on, 3 off
        return m < 18 || (m >= 24 && m < 27) || (m >= 30 && m < 33);
    }
    }
    return true;
}

std::vector<TRect> LineRuns(TPoint from, TPoint to, TPenStyle style) {
    const bool straight = from.X == to.X || from.Y == to.Y;
    std::vector<TRect> runs;
    bool extend = false;
    int n = 0;
    for (const TPoint& px : LinePixels(from, to)) {
        // The position advances over unset pixels as well, which keeps the pattern in step. A gap
        // also ends the current run: a level dashed line from 0 to 30 gives [0, 18) and [24, 30).
        if (!PenPixelOn(style, n++)) {
            extend = false;
            continue;
        }
        const TRect cell{px.X, px.Y, px.X + 1, px.Y + 1};
        if (extend) {
            TRect& run = runs.back();
            // Taking minimum and maximum lets a run grow in either direction, so lines drawn
            // leftwards or upwards work the same.
            run = TRect{std::min(run.Left, cell.Left), std::min(run.Top, cell.Top),
                        std::max(run.Right, cell.Right), std::max(run.Bottom, cell.Bottom)};
        } else {
            runs.push_back(cell);
        }
        extend = straight;
    }
    return runs;
}

} // namespace platform
