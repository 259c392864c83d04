#pragma once

#include "platform/canvas/Canvas.h"

#include <QFont>

namespace platform {

// The Qt font a canvas font draws with: pixel size from points at the font's pixels per inch, no
// antialiasing, so that text comes out the same on every screen.
QFont ToQFont(const TFont& font);

} // namespace platform
