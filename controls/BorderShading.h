#pragma once

#include "controls/PenStroke.h"

#include <vector>

namespace controls {

enum TComponentMode { MPanel, MButton, MLed };
enum TBorderDirection { bdUp, bdDown };

// One step lighter: each channel gains 3, up to 255.
TColor Lighten(TColor c);
// One step darker: each channel loses max(amount + 1, width div (amount + 1)), down to 0.
TColor Darken(TColor c, int amount, int width);

// The border width a panel of width × height keeps when `value` is asked for.
int ClampBorderWidth(int value, int width, int height);

struct TBorderLook {
    int Width = 0;
    int Height = 0;
    TColor Color = 0;
    TComponentMode Mode = MPanel;
    TBorderDirection Direction = bdUp;
    int BorderWidth = 6;
    int BorderDark = 9;
    bool FrameShow = false;
    TColor FrameColor = 0;
    bool InnerFrameShow = false;
    TColor InnerFrameColor = 0;
};

// The strokes of a bordered panel's frame lines and shaded edge, in drawing order.
std::vector<TPenStroke> BorderStrokes(const TBorderLook& look);

} // namespace controls
