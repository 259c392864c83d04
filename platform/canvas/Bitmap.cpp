/*
 * Keeps an off-screen picture as a QImage together with a canvas that paints straight into it. The
 * canvas holds the address of that QImage, so resizing, changing the ratio and assigning all
 * replace the image's contents and leave the object where it is. Sizes are kept in canvas pixels
 * beside the image, whose own size is in device pixels.
 */
#include "platform/canvas/Bitmap.h"

#include "platform/canvas/DeviceGrid.h"
#include "platform/canvas/QtCanvas.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QImage WhiteImage(int width, int height, double ratio) {
    QImage image(DeviceExtent(width, ratio), DeviceExtent(height, ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

} // namespace

TBitmap::TBitmap() : TBitmap(0, 0) {}

// A ratio of zero or less becomes 1. The image must exist before the canvas that is bound to it,
// which the order of the members ensures.
TBitmap::TBitmap(int width, int height, double pixelRatio)
    : pixelRatio_(pixelRatio > 0 ? pixelRatio : 1.0), image_(std::make_unique<QImage>()),
      canvas_(std::make_unique<TQtCanvas>(*image_)) {
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;
// Moving hands over the heap-allocated image and canvas together, so the canvas still points at
// the right image.
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;

int TBitmap::Width() const {
    return width_;
}
int TBitmap::Height() const {
    return height_;
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An image with a zero side is null, so an empty bitmap does not stop here.
    if (width == width_ && height == height_ && !image_->isNull())
        return;
    QImage resized = WhiteImage(width, height, pixelRatio_);
    if (!image_->isNull()) {
        // The painter lives only in this block and has finished with the new image before it is
        // assigned.
        QPainter p(&resized);
        p.drawImage(QPoint(0, 0), *image_);
    }
    *image_ = resized;
    width_ = width;
    height_ = height;
}

void TBitmap::SetPixelRatio(double ratio) {
    if (ratio <= 0 || ratio == pixelRatio_)
        return;
    pixelRatio_ = ratio;
    *image_ = WhiteImage(width_, height_, pixelRatio_);
}

TCanvas& TBitmap::Canvas() {
    return *canvas_;
}

void TBitmap::Assign(const QImage& image) {
    *image_ = image.convertToFormat(QImage::Format_RGB32);
    // Width and height follow from the device size: 3 device pixels at ratio 2 are 1.5 canvas
    // pixels, stored as 2.
    pixelRatio_ = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    width_ = static_cast<int>(std::lround(size.width()));
    height_ = static_cast<int>(std::lround(size.height()));
}

bool TBitmap::LoadFromFile(const std::string& path) {
    // Loading into a separate image leaves the bitmap as it was when the file cannot be read.
    QImage loaded;
    if (!loaded.load(QString::fromStdString(path)))
        return false;
    Assign(loaded);
    return true;
}

TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clBlack;
    // At ratio 1.5 the centre of pixel 1 is 2.25, which is device pixel 2. The clamp serves sizes
    // rounded up by Assign: 3 device pixels at ratio 2 make pixel 1 land on 3, one past the end.
    const int dx = std::min(image_->width() - 1, static_cast<int>((x + 0.5) * pixelRatio_));
    const int dy = std::min(image_->height() - 1, static_cast<int>((y + 0.5) * pixelRatio_));
    return FromQColor(QColor(image_->pixel(dx, dy)));
}

TColor TBitmap::EffectiveTransparentColor() const {
    if (TransparentColor != clDefault)
        return TransparentColor;
    // In an empty bitmap this position lies outside, so the result is black.
    return Pixel(0, Height() - 1);
}

} // namespace platform
