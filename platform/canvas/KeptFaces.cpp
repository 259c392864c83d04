/*
 * Draws a face into an image the first time its key is asked for and copies that image to the
 * painter afterwards. All kept images belong to one size and one transform; a change of either
 * discards them.
 */
#include "platform/canvas/KeptFaces.h"

#include "platform/canvas/QtCanvas.h"

#include <QPainter>
#include <cmath>

namespace platform {

void TKeptFaces::Draw(QPainter& painter, QSize size, uint64_t key,
                      const std::function<void(TCanvas&)>& paint) {
    const QTransform toDevice = painter.deviceTransform();
    const double wholeX = std::floor(toDevice.dx());
    const double wholeY = std::floor(toDevice.dy());
    // Only the fraction of the offset stays: an offset of 79.5 splits into 79 whole pixels and
    // 0.5, so moving by whole pixels keeps the faces valid.
    const QTransform place = toDevice * QTransform::fromTranslate(-wholeX, -wholeY);
    if (size != size_ || place != place_) {
        faces_.clear();
        size_ = size;
        place_ = place;
    }
    const TFace* face = nullptr;
    for (const TFace& kept : faces_)
        if (kept.Key == key)
            face = &kept;
    if (face == nullptr) {
        const QRectF box = place.mapRect(QRectF(0, 0, size.width(), size.height()));
        QImage pixels(static_cast<int>(std::ceil(box.right())), static_cast<int>(std::ceil(box.bottom())),
                      QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        {
            // The painter must end before the image is moved into the list.
            QPainter picture(&pixels);
            picture.setTransform(place);
            TQtCanvas canvas(picture);
            paint(canvas);
        }
        // When full, the face drawn longest ago goes, however recently it was used.
        if (faces_.size() == capacity_)
            faces_.erase(faces_.begin());
        faces_.push_back(TFace{key, std::move(pixels)});
        face = &faces_.back();
    }
    painter.save();
    // From here on the painter counts in device pixels.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.drawImage(QPointF(wholeX, wholeY), face->Pixels);
    painter.restore();
}

} // namespace platform
