/*
 * Draws strokes in list order; the canvas pen keeps the last drawn stroke's colour.
 */
#include "controls/PenStroke.h"

namespace controls {

void DrawStrokes(platform::TCanvas& canvas, const std::vector<TPenStroke>& strokes) {
    for (const TPenStroke& stroke : strokes) {
        // front() needs a point, and an empty stroke leaves the pen colour untouched.
        if (stroke.Points.empty())
            continue;
        canvas.Pen.Color = stroke.Color;
        canvas.MoveTo(stroke.Points.front().X, stroke.Points.front().Y);
        for (std::size_t k = 1; k < stroke.Points.size(); ++k)
            canvas.LineTo(stroke.Points[k].X, stroke.Points[k].Y);
    }
}

} // namespace controls
