/*
 * Turns each drawing call into a TCanvasCall appended to calls_, so a test can compare what was
 * painted without a device. The overrides go through Record, which stores the operation and the
 * tools in use, and then fill in the geometry, text or colour that belongs to that operation.
 */
#include "platform/canvas/RecordingCanvas.h"

namespace platform {

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(TCanvasOp op) const {
    std::vector<TCanvasCall> result;
    for (const TCanvasCall& call : calls_) {
        if (call.Op == op)
            result.push_back(call);
    }
    return result;
}

// A null image: nothing is drawn, so there are no pixels to hand out.
QImage TRecordingCanvas::GrabRect(const TRect& /*r*/) const {
    return QImage();
}

// Copies the tools as they are now, so later changes to Pen, Brush or Font leave earlier calls
// untouched. The returned reference is good until the next Record or Clear, since growing the
// vector may move its elements.
TCanvasCall& TRecordingCanvas::Record(TCanvasOp op) {
    TCanvasCall call;
    call.Op = op;
    call.PenColor = ColorToRGB(Pen.Color);
    call.PenWidth = Pen.Width;
    call.PenStyle = Pen.Style;
    call.BrushColor = ColorToRGB(Brush.Color);
    call.BrushStyle = Brush.Style;
    call.Font = Font;
    // Has to follow the copy of the whole font, which would otherwise overwrite the resolved
    // colour.
    call.Font.Color = ColorToRGB(Font.Color);
    calls_.push_back(std::move(call));
    return calls_.back();
}

void TRecordingCanvas::DoLine(TPoint from, TPoint to) {
    Record(TCanvasOp::Line).Points = {from, to};
}

void TRecordingCanvas::DoRectangle(const TRect& r) {
    Record(TCanvasOp::Rectangle).Rect = r;
}

void TRecordingCanvas::DoEllipse(const TRect& r) {
    Record(TCanvasOp::Ellipse).Rect = r;
}

void TRecordingCanvas::DoArc(bool pie, const TRect& r, TPoint start, TPoint end) {
    TCanvasCall& call = Record(pie ? TCanvasOp::Pie : TCanvasOp::Arc);
    call.Rect = r;
    call.Points = {start, end};
}

void TRecordingCanvas::DoPolygon(const std::vector<TPoint>& points) {
    Record(TCanvasOp::Polygon).Points = points;
}

void TRecordingCanvas::DoFillRect(const TRect& r) {
    Record(TCanvasOp::FillRect).Rect = r;
}

void TRecordingCanvas::DoFrameRect(const TRect& r) {
    Record(TCanvasOp::FrameRect).Rect = r;
}

void TRecordingCanvas::DoTextOut(int x, int y, const std::string& text) {
    TCanvasCall& call = Record(TCanvasOp::TextOut);
    call.Points = {TPoint{x, y}};
    call.Text = text;
}

void TRecordingCanvas::DoCopyRect(const TRect& dest, const TCanvas& /*source*/, const TRect& sourceRect) {
    TCanvasCall& call = Record(TCanvasOp::CopyRect);
    call.Rect = dest;
    call.SourceRect = sourceRect;
}

void TRecordingCanvas::DoDraw(const TRect& dest, const TBitmap& /*bitmap*/, bool stretch) {
    TCanvasCall& call = Record(stretch ? TCanvasOp::StretchDraw : TCanvasOp::Draw);
    call.Rect = dest;
    call.Points = {TPoint{dest.Left, dest.Top}};
}

void TRecordingCanvas::DoSetPixel(int x, int y, TColor c) {
    TCanvasCall& call = Record(TCanvasOp::SetPixel);
    call.Points = {TPoint{x, y}};
    call.Color = ColorToRGB(c);
}

} // namespace platform
