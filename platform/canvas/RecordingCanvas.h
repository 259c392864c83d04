#pragma once

#include "platform/canvas/Canvas.h"

#include <string>
#include <vector>

namespace platform {

enum class TCanvasOp {
    Line,
    Rectangle,
    Ellipse,
    Pie,
    Arc,
    Polygon,
    FillRect,
    FrameRect,
    TextOut,
    CopyRect,
    Draw,
    StretchDraw,
    SetPixel
};

// One drawing call with the pen, brush and font it was made with; colours are resolved to RGB.
struct TCanvasCall {
    TCanvasOp Op = TCanvasOp::Line;
    // Line: from and to; Pie and Arc: start and end point; Polygon: the vertices; TextOut, Draw and
    // SetPixel: the position.
    std::vector<TPoint> Points;
    // Rectangle, Ellipse, Pie, Arc, FillRect, FrameRect: the bounds; CopyRect and StretchDraw: the
    // destination.
    TRect Rect;
    TRect SourceRect;
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = TPenStyle::psSolid;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    TFont Font;
    // TextOut: the text.
    std::string Text;
    // SetPixel: the colour.
    TColor Color = clBlack;
};

// A canvas that draws nothing and keeps every call, for tests that check what a control paints.
class TRecordingCanvas : public TCanvas {
public:
    const std::vector<TCanvasCall>& Calls() const { return calls_; }
    std::vector<TCanvasCall> CallsOf(TCanvasOp op) const;
    void Clear() { calls_.clear(); }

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
    TCanvasCall& Record(TCanvasOp op);

    std::vector<TCanvasCall> calls_;
};

} // namespace platform
