#pragma once

#include "platform/canvas/Geometry.h"

namespace platform {

// Start and span of an arc in degrees, counter-clockwise and measured on the ellipse's own parameter,
// from the direction of `start` to that of `end` as seen from the centre of `bounds`. The span lies in
// (0, 360]; equal directions give the whole ellipse.
struct TArcAngles {
    double StartDegrees = 0;
    double SpanDegrees = 360;
};

TArcAngles ArcAngles(const TRect& bounds, TPoint start, TPoint end);

} // namespace platform
