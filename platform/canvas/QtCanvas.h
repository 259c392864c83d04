#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/DeviceGrid.h"

#include <QImage>

class QPainter;
class QPainterPath;

namespace platform {

// The canvas on a Qt image or a widget's painter, drawn at the device's resolution. Fills, frames, pixels
// and horizontal or vertical one-pixel lines cover whole device pixels (TDeviceGrid), so they stay
// sharp at any scale; slanted lines, curves and text are antialiased. Each call paints with a painter of
// its own, so the image can be read (CopyRect from itself, Draw elsewhere) between calls.
class TQtCanvas : public TCanvas {
public:
    // Canvas pixels are the image's logical pixels (its devicePixelRatio applies).
    explicit TQtCanvas(QImage& image);
    // Draws through a painter somebody else holds open; GrabRect then works only on an image device.
    explicit TQtCanvas(QPainter& painter);

    QImage GrabRect(const TRect& r) const override;
    double PixelRatio() const override;

protected:
    void DoLine(TPoint from, TPoint to) override;
    void DoRectangle(const TRect& r) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(bool pie, const TRect& r, TPoint start, TPoint end) override;
    void DoPolygon(const std::vector<TPoint>& points) override;
    void DoFillRect(const TRect& r) override;
    void DoFrameRect(const TRect& r) override;
    void DoTextOut(int x, int y, const std::string& text) override;
    void DoCopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) override;
    void DoDraw(const TRect& dest, const TBitmap& bitmap, bool stretch) override;
    void DoSetPixel(int x, int y, TColor c) override;

private:
    // draw(painter) in canvas pixels, antialiased.
    template <typename F> void Paint(F&& draw);
    // draw(painter, grid) in device pixels, not antialiased: for what lies on the device grid.
    template <typename F> void PaintOnGrid(F&& draw);
    TDeviceGrid Grid() const;
    // Fills the path with the brush (when fill) and strokes it with the pen.
    void DrawPath(QPainter& p, const QPainterPath& path, bool fill) const;
    void FillCells(const std::vector<TRect>& cells, TColor color);
    const QImage* SourceImage() const;

    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
};

} // namespace platform
