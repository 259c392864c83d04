/*
 * Maps canvas coordinates to whole device pixels by scaling, shifting and rounding each edge.
 */
#include "platform/canvas/DeviceGrid.h"

#include <cmath>

namespace platform {

namespace {

int RoundHalfUp(double v) {
    // The tolerance keeps 79.5 computed as 79.4999999 on the same side as Qt's own 79.5.
    return static_cast<int>(std::floor(v + 0.5 + 1e-9));
}

} // namespace

TDeviceGrid::TDeviceGrid(const QTransform& toDevice)
    : scaleX_(std::abs(toDevice.m11())), scaleY_(std::abs(toDevice.m22())), offsetX_(toDevice.dx()),
      offsetY_(toDevice.dy()) {}

int TDeviceGrid::X(int x) const {
    return RoundHalfUp(offsetX_ + scaleX_ * x);
}

int TDeviceGrid::Y(int y) const {
    return RoundHalfUp(offsetY_ + scaleY_ * y);
}

QRect TDeviceGrid::Cells(const TRect& r) const {
    const int left = X(r.Left);
    const int top = Y(r.Top);
    // The size is the difference of two rounded edges, so neighbours share an edge: at scale 1.5
    // the first two cells are 2 and 1 pixels wide.
    return QRect(left, top, X(r.Right) - left, Y(r.Bottom) - top);
}

int DeviceExtent(int logical, double ratio) {
    if (logical <= 0)
        return 0;
    // The tolerance stops 100 * 1.1, computed slightly above 110, from becoming 111.
    return static_cast<int>(std::ceil(logical * ratio - 1e-9));
}

} // namespace platform
