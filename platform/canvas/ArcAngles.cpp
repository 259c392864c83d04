/*
 * Turns the start and end points of an arc into a start angle and a counter-clockwise span on the
 * bounding ellipse.
 */
#include "platform/canvas/ArcAngles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

double ParameterDegrees(const TRect& bounds, TPoint p) {
    const double cx = (bounds.Left + bounds.Right) / 2.0;
    const double cy = (bounds.Top + bounds.Bottom) / 2.0;
    // The half-pixel floor keeps the divisions below finite for a flat rectangle. Dividing by the
    // radii yields the ellipse's parameter: in bounds 0, 0, 20, 10 the corner (20, 0) gives 45
    // degrees.
    const double rx = std::max(std::abs(bounds.Right - bounds.Left) / 2.0, 0.5);
    const double ry = std::max(std::abs(bounds.Bottom - bounds.Top) / 2.0, 0.5);
    // Screen y grows downwards; counter-clockwise on the screen is a growing angle.
    const double degrees = std::atan2(-(p.Y - cy) / ry, (p.X - cx) / rx) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace

TArcAngles ArcAngles(const TRect& bounds, TPoint start, TPoint end) {
    const double a = ParameterDegrees(bounds, start);
    const double b = ParameterDegrees(bounds, end);
    // From 350 to 10 degrees the difference is -340, so the span becomes 20.
    double span = b - a;
    if (span <= 1e-9)
        span += 360.0;
    return TArcAngles{a, span};
}

} // namespace platform
