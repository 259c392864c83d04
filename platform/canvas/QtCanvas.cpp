#include "platform/canvas/QtCanvas.h"

#include "platform/canvas/ArcAngles.h"
#include "platform/canvas/Bitmap.h"
#include "platform/canvas/FontConversion.h"
#include "platform/canvas/LineRaster.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace platform {

namespace {

QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

TRect Normalized(const TRect& r) {
    return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)};
}

// The rectangle a one-pixel outline runs through so that it covers [Left, Right) × [Top, Bottom).
QRect OutlineRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

Qt::PenStyle ToQtPenStyle(TPenStyle s) {
    switch (s) {
    case TPenStyle::psSolid:
        return Qt::SolidLine;
    case TPenStyle::psDash:
        return Qt::DashLine;
    case TPenStyle::psDot:
        return Qt::DotLine;
    case TPenStyle::psDashDot:
        return Qt::DashDotLine;
    case TPenStyle::psDashDotDot:
        return Qt::DashDotDotLine;
    case TPenStyle::psClear:
        return Qt::NoPen;
    }
    return Qt::SolidLine;
}

QImage WithoutColor(const QImage& image, TColor transparent) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(transparent).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((line[x] & 0x00FFFFFFu) == key)
                line[x] = 0;
        }
    }
    return result;
}

} // namespace

TQtCanvas::TQtCanvas(QImage& image) : image_(&image) {}

TQtCanvas::TQtCanvas(QPainter& painter) : painter_(&painter) {}

template <typename F> void TQtCanvas::Paint(F&& draw) {
    if (painter_ != nullptr) {
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        draw(*painter_);
        painter_->restore();
        return;
    }
    if (image_ == nullptr || image_->isNull())
        return;
    QPainter p(image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    draw(p);
}

void TQtCanvas::SetupPenAndBrush(QPainter& p) const {
    if (Pen.Style == TPenStyle::psClear) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(1, Pen.Width));
        pen.setStyle(ToQtPenStyle(Pen.Style));
        pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
        pen.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        p.setPen(pen);
    }
    if (Brush.Style == TBrushStyle::bsSolid)
        p.setBrush(ToQColor(Brush.Color));
    else
        p.setBrush(Qt::NoBrush);
}

void TQtCanvas::DoLine(TPoint from, TPoint to) {
    if (Pen.Style == TPenStyle::psClear)
        return;
    Paint([&](QPainter& p) {
        if (Pen.Width <= 1) {
            const QColor color = ToQColor(Pen.Color);
            int n = 0;
            for (const TPoint& px : LinePixels(from, to)) {
                if (PenPixelOn(Pen.Style, n++))
                    p.fillRect(QRect(px.X, px.Y, 1, 1), color);
            }
            return;
        }
        SetupPenAndBrush(p);
        p.drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
    });
}

void TQtCanvas::DoRectangle(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    Paint([&](QPainter& p) {
        if (Brush.Style == TBrushStyle::bsSolid)
            p.fillRect(ToQRect(r), ToQColor(Brush.Color));
        if (Pen.Style == TPenStyle::psClear)
            return;
        SetupPenAndBrush(p);
        p.setBrush(Qt::NoBrush);
        p.drawRect(OutlineRect(r));
    });
}

void TQtCanvas::DoEllipse(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    Paint([&](QPainter& p) {
        SetupPenAndBrush(p);
        p.drawEllipse(OutlineRect(r));
    });
}

void TQtCanvas::DoArc(bool pie, const TRect& rect, TPoint start, TPoint end) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    const TArcAngles angles = ArcAngles(r, start, end);
    const int a = static_cast<int>(std::lround(angles.StartDegrees * 16));
    const int span = static_cast<int>(std::lround(angles.SpanDegrees * 16));
    Paint([&](QPainter& p) {
        SetupPenAndBrush(p);
        if (pie) {
            p.drawPie(OutlineRect(r), a, span);
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawArc(OutlineRect(r), a, span);
        }
    });
}

void TQtCanvas::DoPolygon(const std::vector<TPoint>& points) {
    if (points.empty())
        return;
    QPolygon polygon;
    for (const TPoint& pt : points)
        polygon << QPoint(pt.X, pt.Y);
    Paint([&](QPainter& p) {
        SetupPenAndBrush(p);
        p.drawPolygon(polygon, Qt::OddEvenFill);
    });
}

void TQtCanvas::DoFillRect(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty() || Brush.Style != TBrushStyle::bsSolid)
        return;
    Paint([&](QPainter& p) { p.fillRect(ToQRect(r), ToQColor(Brush.Color)); });
}

void TQtCanvas::DoFrameRect(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty() || Brush.Style != TBrushStyle::bsSolid)
        return;
    Paint([&](QPainter& p) {
        const QColor c = ToQColor(Brush.Color);
        p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
        p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
        p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
        p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
    });
}

void TQtCanvas::DoTextOut(int x, int y, const std::string& text) {
    if (text.empty())
        return;
    const QFont font = ToQFont(Font);
    const QString s = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    Paint([&](QPainter& p) {
        if (Brush.Style == TBrushStyle::bsSolid)
            p.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), ToQColor(Brush.Color));
        p.setFont(font);
        p.setPen(ToQColor(Font.Color));
        p.drawText(QPoint(x, y + metrics.ascent()), s);
    });
}

QImage TQtCanvas::GrabRect(const TRect& r) const {
    const QImage* source = SourceImage();
    if (source == nullptr)
        return QImage();
    return source->copy(ToQRect(Normalized(r)));
}

const QImage* TQtCanvas::SourceImage() const {
    if (image_ != nullptr)
        return image_;
    if (painter_ != nullptr && painter_->device() != nullptr &&
        painter_->device()->devType() == QInternal::Image)
        return static_cast<const QImage*>(painter_->device());
    return nullptr;
}

void TQtCanvas::DoCopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const QImage piece = source.GrabRect(sourceRect);
    if (piece.isNull())
        return;
    Paint([&](QPainter& p) { p.drawImage(ToQRect(Normalized(dest)), piece); });
}

void TQtCanvas::DoDraw(const TRect& dest, const TBitmap& bitmap, bool stretch) {
    if (bitmap.Empty())
        return;
    const QImage image = bitmap.Transparent ? WithoutColor(bitmap.Image(), bitmap.EffectiveTransparentColor())
                                            : bitmap.Image();
    Paint([&](QPainter& p) {
        if (stretch)
            p.drawImage(ToQRect(Normalized(dest)), image);
        else
            p.drawImage(QPoint(dest.Left, dest.Top), image);
    });
}

void TQtCanvas::DoSetPixel(int x, int y, TColor c) {
    Paint([&](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), ToQColor(c)); });
}

} // namespace platform
