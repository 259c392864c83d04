/*
 * Carries out the canvas calls with Qt, on a QImage or through a painter that the caller owns.
 * Fills, frames, thin level, upright or dashed lines and pictures go through PaintOnGrid, which
 * works in whole device pixels without antialiasing. Curves, polygons, wide pens, solid thin
 * diagonals and text go through Paint in canvas coordinates, antialiased. Both leave a caller's
 * painter in the state they found it.
 */
#include "platform/canvas/QtCanvas.h"

#include "platform/canvas/ArcAngles.h"
#include "platform/canvas/Bitmap.h"
#include "platform/canvas/FontConversion.h"
#include "platform/canvas/LineRaster.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <cmath>

namespace platform {

namespace {

QRect ToQRect(const TRect& r) {
    // Built from a size, because QRect's own right and bottom are the last pixels inside it.
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Accepts corners in either order, so the emptiness tests that follow reject only rectangles
// without area.
TRect Normalized(const TRect& r) {
    return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)};
}

// The centre of pixel (x, y).
QPointF Centre(int x, int y) {
    return QPointF(x + 0.5, y + 0.5);
}

// The path through the centres of the outermost pixels of [Left, Right) × [Top, Bottom): a one-pixel
// pen along it covers exactly the outline pixels.
QRectF OutlineBox(const TRect& r) {
    return QRectF(Centre(r.Left, r.Top), Centre(r.Right - 1, r.Bottom - 1));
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
    // In this format colour channels are not multiplied by alpha, so they can be compared directly
    // with the key.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // The colour is resolved first, so a system colour works as the key. Alpha is masked off on
    // both sides and plays no part in the match.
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

// The image's pixels as they are, to be placed in device pixels.
QImage DevicePixels(QImage image) {
    // With a ratio of 1 Qt counts the image's size in its real pixels. The parameter is a copy, so
    // the caller's image keeps its ratio.
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

// Only the address is kept: the image must outlive the canvas, and its contents may be replaced
// between calls.
TQtCanvas::TQtCanvas(QImage& image) : image_(&image) {}

TQtCanvas::TQtCanvas(QPainter& painter) : painter_(&painter) {}

template <typename F> void TQtCanvas::Paint(F&& draw) {
    auto paint = [&draw](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        draw(p);
    };
    if (painter_ != nullptr) {
        // Saving and restoring undoes the hints, font, pen and transform that a drawing call sets
        // on the caller's painter.
        painter_->save();
        paint(*painter_);
        painter_->restore();
        return;
    }
    // The image of an empty bitmap is null; drawing on it does nothing.
    if (image_ == nullptr || image_->isNull())
        return;
    // The painter lasts for one call only, so between calls the image is free to be read, copied
    // or replaced.
    QPainter p(image_);
    paint(p);
}

template <typename F> void TQtCanvas::PaintOnGrid(F&& draw) {
    Paint([&draw](QPainter& p) {
        // The device transform is the world transform followed by Qt's own window and device
        // steps. Putting its inverse in front cancels all of them, so one unit becomes one device
        // pixel. The grid has to be taken from the transform as it was before.
        const QTransform toDevice = p.deviceTransform();
        const TDeviceGrid grid(toDevice);
        // From here on the painter counts in device pixels.
        p.setWorldTransform(toDevice.inverted() * p.worldTransform());
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p, grid);
    });
}

TDeviceGrid TQtCanvas::Grid() const {
    if (painter_ != nullptr)
        return TDeviceGrid(painter_->deviceTransform());
    if (image_ != nullptr) {
        // An image has no offset, so its ratio alone gives the same grid as a fresh painter on it
        // would.
        const qreal ratio = image_->devicePixelRatio();
        return TDeviceGrid(QTransform::fromScale(ratio, ratio));
    }
    return TDeviceGrid();
}

double TQtCanvas::PixelRatio() const {
    return Grid().Ratio();
}

void TQtCanvas::DrawPath(QPainter& p, const QPainterPath& path, bool fill) const {
    // The fill goes first, so that the outline lies on top of its edge.
    if (fill && Brush.Style == TBrushStyle::bsSolid)
        p.fillPath(path, ToQColor(Brush.Color));
    if (Pen.Style == TPenStyle::psClear)
        return;
    // Stroked as an outline and filled, so that corners are joined also for the thinnest pen, which
    // Qt would otherwise draw with its cosmetic stroker, and look the same at every scale.
    QPainterPathStroker stroker;
    // A pen width of zero or less draws as one pixel.
    stroker.setWidth(std::max(1, Pen.Width));
    stroker.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
    stroker.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    // Qt measures dash patterns in pen widths, so dashes grow with the pen.
    if (Pen.Style != TPenStyle::psSolid)
        stroker.setDashPattern(ToQtPenStyle(Pen.Style));
    p.fillPath(stroker.createStroke(path), ToQColor(Pen.Color));
}

// Cells are in canvas pixels. They are rounded by the grid as they are filled, so adjoining cells
// neither overlap nor leave a gap.
void TQtCanvas::FillCells(const std::vector<TRect>& cells, TColor color) {
    if (cells.empty())
        return;
    const QColor c = ToQColor(color);
    PaintOnGrid([&](QPainter& p, const TDeviceGrid& grid) {
        for (const TRect& cell : cells)
            p.fillRect(grid.Cells(cell), c);
    });
}

void TQtCanvas::DoLine(TPoint from, TPoint to) {
    if (Pen.Style == TPenStyle::psClear)
        return;
    QPainterPath path;
    if (Pen.Width > 1) {
        // An odd width centres on the pixels, an even one on their edges: a level or upright line then
        // covers whole pixels.
        const double c = Pen.Width % 2 != 0 ? 0.5 : 0.0;
        // Width 3 at y = 5 is centred on 5.5 and covers 4 to 7; width 2 is centred on 5 and covers
        // 4 to 6.
        path.moveTo(from.X + c, from.Y + c);
        path.lineTo(to.X + c, to.Y + c);
    } else if (from.X != to.X && from.Y != to.Y && Pen.Style == TPenStyle::psSolid) {
        // Centre of the first pixel to centre of the last; the square cap takes in both whole and leaves
        // the end point out.
        const std::vector<TPoint> pixels = LinePixels(from, to);
        // Both coordinates differ here, so there is at least one pixel to take.
        path.moveTo(Centre(pixels.front().X, pixels.front().Y));
        path.lineTo(Centre(pixels.back().X, pixels.back().Y));
    } else {
        // Level, upright and dashed thin lines are filled as cells. A line from a point to itself
        // yields no cells and draws nothing.
        FillCells(LineRuns(from, to, Pen.Style), Pen.Color);
        return;
    }
    Paint([&](QPainter& p) { DrawPath(p, path, false); });
}

void TQtCanvas::DoRectangle(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    // The brush covers the whole rectangle and the outline is then drawn over its border pixels.
    if (Brush.Style == TBrushStyle::bsSolid)
        FillCells({r}, Brush.Color);
    if (Pen.Style == TPenStyle::psClear)
        return;
    if (Pen.Width <= 1) {
        // The corners run clockwise on the outermost pixels. Each side omits its end pixel, which
        // the next side starts with, so a 3 by 3 rectangle gets four sides of 2 pixels, 8 in all.
        // The dash pattern starts afresh at each corner.
        const TPoint corners[] = {
            {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
        std::vector<TRect> cells;
        for (int k = 0; k < 4; ++k) {
            const std::vector<TRect> side = LineRuns(corners[k], corners[(k + 1) % 4], Pen.Style);
            cells.insert(cells.end(), side.begin(), side.end());
        }
        FillCells(cells, Pen.Color);
        return;
    }
    QPainterPath path;
    path.addRect(OutlineBox(r));
    // No fill is asked for, since the inside has already been filled as cells.
    Paint([&](QPainter& p) { DrawPath(p, path, false); });
}

void TQtCanvas::DoEllipse(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    QPainterPath path;
    // With a pen, the path runs half a pixel inside the edge: for a width of 10 it goes from 0.5
    // to 9.5, and a one-pixel pen reaches 0 and 10. Without a pen, the fill itself has to reach
    // the edges.
    path.addEllipse(Pen.Style == TPenStyle::psClear ? QRectF(ToQRect(r)) : OutlineBox(r));
    Paint([&](QPainter& p) { DrawPath(p, path, true); });
}

void TQtCanvas::DoArc(bool pie, const TRect& rect, TPoint start, TPoint end) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty())
        return;
    const TArcAngles angles = ArcAngles(r, start, end);
    // Only a pie can be filled, so an open arc uses the outline box whatever the pen.
    const QRectF box = pie && Pen.Style == TPenStyle::psClear ? QRectF(ToQRect(r)) : OutlineBox(r);
    QPainterPath path;
    // Starting at the centre makes arcTo add the first straight side, and closing the path adds
    // the second. An open arc has to start on the curve, or a line would lead to it.
    if (pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, angles.StartDegrees);
    path.arcTo(box, angles.StartDegrees, angles.SpanDegrees);
    if (pie)
        path.closeSubpath();
    Paint([&](QPainter& p) { DrawPath(p, path, pie); });
}

void TQtCanvas::DoPolygon(const std::vector<TPoint>& points) {
    if (points.empty())
        return;
    QPolygonF polygon;
    for (const TPoint& pt : points)
        polygon << Centre(pt.X, pt.Y);
    QPainterPath path;
    // Where the outline crosses itself, areas enclosed twice stay unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(polygon);
    // Closing joins the last point to the first with a proper corner.
    path.closeSubpath();
    Paint([&](QPainter& p) { DrawPath(p, path, true); });
}

void TQtCanvas::DoFillRect(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty() || Brush.Style != TBrushStyle::bsSolid)
        return;
    FillCells({r}, Brush.Color);
}

void TQtCanvas::DoFrameRect(const TRect& rect) {
    const TRect r = Normalized(rect);
    if (r.IsEmpty() || Brush.Style != TBrushStyle::bsSolid)
        return;
    // The strips overlap at the corners, which does not show because the colour is opaque.
    FillCells({TRect{r.Left, r.Top, r.Right, r.Top + 1}, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom},
               TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}},
              Brush.Color);
}

void TQtCanvas::DoTextOut(int x, int y, const std::string& text) {
    if (text.empty())
        return;
    const QFont font = ToQFont(Font);
    const QString s = QString::fromStdString(text);
    // The same font and metrics as in MeasureTextWidth and MeasureTextHeight, so the background is
    // as large as the size callers measure.
    const QFontMetrics metrics(font);
    if (Brush.Style == TBrushStyle::bsSolid)
        FillCells({TRect{x, y, x + metrics.horizontalAdvance(s), y + metrics.height()}}, Brush.Color);
    Paint([&](QPainter& p) {
        p.setFont(font);
        p.setPen(ToQColor(Font.Color));
        // Qt places text by its baseline while y is the top of the line, hence the ascent.
        p.drawText(QPointF(x, y + metrics.ascent()), s);
    });
}

QImage TQtCanvas::GrabRect(const TRect& r) const {
    const QImage* source = SourceImage();
    if (source == nullptr)
        return QImage();
    // The result is a separate copy in device pixels, so its size is that of the rounded cells and
    // not of r.
    return DevicePixels(source->copy(Grid().Cells(Normalized(r))));
}

const QImage* TQtCanvas::SourceImage() const {
    if (image_ != nullptr)
        return image_;
    // A painter can be read back only when it paints on a QImage. For another device the result is
    // null, and a copy from such a canvas draws nothing.
    if (painter_ != nullptr && painter_->device() != nullptr &&
        painter_->device()->devType() == QInternal::Image)
        return static_cast<const QImage*>(painter_->device());
    return nullptr;
}

void TQtCanvas::DoCopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    // The pixels are taken before any painting starts, so source and destination may overlap on
    // the same canvas.
    const QImage piece = source.GrabRect(sourceRect);
    if (piece.isNull())
        return;
    const TRect d = Normalized(dest);
    const TRect s = Normalized(sourceRect);
    PaintOnGrid([&](QPainter& p, const TDeviceGrid& grid) {
        QRect target = grid.Cells(d);
        // A move within one resolution keeps the pixels as they are; rounding may differ by one.
        const bool sameSize = d.Width() == s.Width() && d.Height() == s.Height();
        // At scale 1.5 a width of 3 takes 5 device pixels from position 0 but 4 from position 1.
        // Using the piece's own size avoids resampling it for that one pixel.
        if (sameSize && std::abs(target.width() - piece.width()) <= 1 &&
            std::abs(target.height() - piece.height()) <= 1)
            target.setSize(piece.size());
        p.drawImage(target, piece, piece.rect());
    });
}

void TQtCanvas::DoDraw(const TRect& dest, const TBitmap& bitmap, bool stretch) {
    if (bitmap.Empty())
        return;
    // Transparent pixels are cleared in a converted copy; the bitmap's own picture stays as it is.
    const QImage image =
        DevicePixels(bitmap.Transparent ? WithoutColor(bitmap.Image(), bitmap.EffectiveTransparentColor())
                                        : bitmap.Image());
    // Without stretching, only the left and top of dest count.
    const TRect d = stretch ? Normalized(dest) : Bounds(dest.Left, dest.Top, bitmap.Width(), bitmap.Height());
    PaintOnGrid([&](QPainter& p, const TDeviceGrid& grid) {
        // The image size is rounded up, so at ratio 1.5 a bitmap 3 wide holds 5 device pixels
        // although its cells may span only 4.
        QRect target = grid.Cells(d);
        // A picture prepared at this resolution goes on pixel for pixel; any other is scaled.
        if (!stretch && std::abs(bitmap.PixelRatio() - grid.Ratio()) < 1e-6)
            target.setSize(image.size());
        p.drawImage(target, image, image.rect());
    });
}

void TQtCanvas::DoSetPixel(int x, int y, TColor c) {
    // Pen and brush are not consulted. On a scaled screen the one cell can cover several device
    // pixels.
    FillCells({TRect{x, y, x + 1, y + 1}}, c);
}

} // namespace platform
