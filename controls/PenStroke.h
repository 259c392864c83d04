#pragma once

#include "platform/canvas/Canvas.h"

#include <vector>

namespace controls {

using platform::TColor;
using platform::TPoint;

// A pen stroke: move to the first point, then a line to each further point.
struct TPenStroke {
    TColor Color = 0;
    std::vector<TPoint> Points;
    friend bool operator==(const TPenStroke&, const TPenStroke&) = default;
};

// Draws each stroke with the canvas pen in the stroke's colour, leaving the pen width and style alone.
void DrawStrokes(platform::TCanvas& canvas, const std::vector<TPenStroke>& strokes);

} // namespace controls
