#pragma once

#include "platform/canvas/Canvas.h"

#include <vector>

namespace platform {

// The pixels of a one-pixel line from `from` towards `to`, in drawing order, without the end pixel.
// A line from a point to itself has no pixels.
std::vector<TPoint> LinePixels(TPoint from, TPoint to);

// Whether the n-th pixel along a one-pixel line is set for the pen style.
bool PenPixelOn(TPenStyle style, int n);

// The set pixels of a one-pixel line in the pen style, as rectangles: the runs of a horizontal or
// vertical line, one rectangle per pixel otherwise.
std::vector<TRect> LineRuns(TPoint from, TPoint to, TPenStyle style);

} // namespace platform
