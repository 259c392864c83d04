/*
 * Paints a pixmap at its own size or stretched over the widget. The setters store their value and
 * request a repaint with update(); the drawing follows in paintEvent.
 */
#include "platform/widgets/Image.h"

#include <QPainter>

namespace platform {

TImage::TImage(QWidget* parent) : TControl<QWidget>(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    // A picture handed over directly has no path, so PicturePath() must not go on naming the
    // earlier one.
    path_.clear();
    update();
}

void TImage::LoadPicture(const QString& path) {
    picture_ = QPixmap(path);
    path_ = path;
    update();
}

void TImage::SetStretch(bool stretch) {
    if (stretch == stretch_)
        return;
    stretch_ = stretch;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Width and height scale independently: a 100 × 50 picture in a 200 × 200 widget becomes
        // twice as wide and four times as high.
        painter.drawPixmap(rect(), picture_);
    } else {
        painter.drawPixmap(0, 0, picture_);
    }
}

} // namespace platform
