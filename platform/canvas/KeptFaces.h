#pragma once

#include "platform/canvas/Canvas.h"

#include <QImage>
#include <QSize>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace platform {

// A control's faces, each drawn once and then copied to the screen on every repaint. A face is drawn
// with the same device transform as on the screen but for whole device pixels, so at any scale its
// fills and lines snap to the pixels they would snap to when drawn in place; a move by a fraction of
// a device pixel, another size or another scale draws the faces again. Threads: GUI.
class TKeptFaces {
public:
    explicit TKeptFaces(std::size_t capacity) : capacity_(capacity) {}

    // Puts the face kept under `key` on the painter's device at the painter's origin, drawing it with
    // `paint` (on a transparent picture of `size` canvas pixels) first when it is not kept.
    void Draw(QPainter& painter, QSize size, uint64_t key, const std::function<void(TCanvas&)>& paint);
    // What the faces show has changed.
    void Clear() { faces_.clear(); }
    std::size_t Count() const { return faces_.size(); }

private:
    struct TFace {
        uint64_t Key;
        QImage Pixels;
    };
    std::size_t capacity_;
    std::vector<TFace> faces_;
    QSize size_;
    QTransform place_; // canvas to picture pixels: the device transform less its whole pixels
};

} // namespace platform
