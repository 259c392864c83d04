#pragma once

#include "platform/canvas/Canvas.h"

#include <QImage>

class QPainter;

namespace platform {

// The canvas on a Qt image, drawn with antialiasing off. Each call paints with a painter of its own, so
// the image can be read (CopyRect from itself, Draw elsewhere) between calls.
class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QImage& image);
    // Draws through a painter somebody else holds open; GrabRect then works only on an image device.
    explicit TQtCanvas(QPainter& painter);

    QImage GrabRect(const TRect& r) const override;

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
    template <typename F> void Paint(F&& draw);
    void SetupPenAndBrush(QPainter& p) const;
    const QImage* SourceImage() const;

    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
};

} // namespace platform
