#pragma once

#include "controls/ColorConv.h"
#include "controls/PenStroke.h"
#include "platform/canvas/Geometry.h"

#include <array>
#include <optional>
#include <vector>

namespace controls {

using platform::TRect;

enum TGlowBorderStyle { bsFlat, bsNormal, bsSingle };
enum TGradientStyle { gsNone, gsHorizontal, gsPyramid, gsVertical };
enum TGradDirection { gdDownRight, gdUpLeft };
using TContrast = int; // 0 … 9

using TGradientTable = std::array<TColor, 256>;

// Highlight and shadow of a button face: the contrasts 0 … 9 become the factors (10 − contrast) / 10.
TBevelShades ButtonBevelColors(TColor color, TContrast contrastHighlight, TContrast contrastShadow);

// 256 shades of color: from white through color (entry 127) to black for gdDownRight, the other way
// round for gdUpLeft.
TGradientTable BuildGradientTable(TColor color, TGradDirection direction);

// The face inside the bevel and, unless flat, the one-pixel border.
TRect FaceRect(const TRect& client, int bevelWidth, TGlowBorderStyle style);

// Where the caption's top-left corner goes on the face.
TPoint CaptionPosition(const TRect& face, int textWidth, int textHeight, int topMargin, bool changeDirection,
                       bool down);

struct TColorFill {
    TRect Rect;
    TColor Color = 0;
    friend bool operator==(const TColorFill&, const TColorFill&) = default;
};

// The bands of a vertical or horizontal gradient over the client rectangle, in drawing order. inverted
// (ChangeDirection on a down button) reads the table backwards over all of it; otherwise the darkest
// quarter is left out.
std::vector<TColorFill> GradientBands(const TRect& client, TGradientStyle style, const TGradientTable& table,
                                      bool inverted);

// The lines of a pyramid gradient, each from the centre out to an edge or from an edge to the centre.
std::vector<TPenStroke> PyramidStrokes(const TRect& client, const TGradientTable& table, bool inverted);

struct TButtonFrame {
    // bsSingle: the rectangle framed in the border colour.
    std::optional<TRect> FrameRect;
    TColor FrameColor = 0;
    std::vector<TPenStroke> Strokes;
    // The rectangle the bevel lies in, for the one-pixel face shift.
    TRect Inner;
};

struct TFrameColors {
    TColor Border = 0;
    TColor Highlight = 0;
    TColor Shadow = 0;
};

TButtonFrame ButtonFrame(const TRect& client, TGlowBorderStyle style, int bevelWidth, bool down,
                         const TFrameColors& colors);

// The face moved one pixel down-right when pressed, up-left when released, instead of a repaint.
struct TFaceShift {
    TRect Source;
    TRect Dest;
};
TFaceShift FaceShift(const TRect& inner, int bevelWidth, bool down);

} // namespace controls
