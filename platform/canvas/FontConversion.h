#pragma once

#include "platform/canvas/Canvas.h"

#include <QFont>

namespace platform {

// The Qt font a canvas font draws with: pixel size from points at the font's pixels per inch, hinted to
// the pixel grid and antialiased like the desktop's own text.
QFont ToQFont(const TFont& font);

} // namespace platform
