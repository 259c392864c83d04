#include "platform/canvas/Bitmap.h"

#include "platform/canvas/QtCanvas.h"

#include <QPainter>
#include <QString>
#include <algorithm>

namespace platform {

TBitmap::TBitmap() : TBitmap(0, 0) {}

TBitmap::TBitmap(int width, int height)
    : image_(std::make_unique<QImage>()), canvas_(std::make_unique<TQtCanvas>(*image_)) {
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;

int TBitmap::Width() const {
    return image_->width();
}
int TBitmap::Height() const {
    return image_->height();
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!image_->isNull()) {
        QPainter p(&resized);
        p.drawImage(QPoint(0, 0), *image_);
    }
    *image_ = resized;
}

TCanvas& TBitmap::Canvas() {
    return *canvas_;
}

void TBitmap::Assign(const QImage& image) {
    *image_ = image.convertToFormat(QImage::Format_RGB32);
}

bool TBitmap::LoadFromFile(const std::string& path) {
    QImage loaded;
    if (!loaded.load(QString::fromStdString(path)))
        return false;
    Assign(loaded);
    return true;
}

TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clBlack;
    return FromQColor(QColor(image_->pixel(x, y)));
}

TColor TBitmap::EffectiveTransparentColor() const {
    if (TransparentColor != clDefault)
        return TransparentColor;
    return Pixel(0, Height() - 1);
}

} // namespace platform
