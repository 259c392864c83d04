#pragma once

#include "platform/canvas/Geometry.h"

#include <QRect>
#include <QTransform>

namespace platform {

// Where the pixels of a canvas land on the device. A canvas counts in the window's logical pixels; on a
// screen scaled by 1.5 one of them covers one and a half device pixels, and a control may start at a
// half device pixel (53 logical pixels in). Each canvas pixel edge is rounded to a whole device pixel,
// half up, as Qt rounds a widget's own edges: fills, frames and straight lines stay sharp, and
// neighbouring cells meet without gap or overlap.
class TDeviceGrid {
public:
    TDeviceGrid() = default;
    // toDevice: scale and translation from canvas to device pixels (a painter's deviceTransform()).
    explicit TDeviceGrid(const QTransform& toDevice);

    // Device pixels per canvas pixel.
    double Ratio() const { return scaleX_; }
    int X(int x) const;
    int Y(int y) const;
    // The device pixels that cover the canvas pixels [Left, Right) × [Top, Bottom).
    QRect Cells(const TRect& r) const;

private:
    double scaleX_ = 1;
    double scaleY_ = 1;
    double offsetX_ = 0;
    double offsetY_ = 0;
};

// Device pixels for a picture of `logical` canvas pixels at `ratio`: enough to cover every device pixel
// its cells reach, wherever it is placed.
int DeviceExtent(int logical, double ratio);

} // namespace platform
