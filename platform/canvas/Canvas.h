#pragma once

#include "platform/canvas/Color.h"
#include "platform/canvas/Geometry.h"

#include <QImage>
#include <string>
#include <vector>

namespace platform {

class TBitmap;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    std::string Name = "DejaVu Sans";
    int Size = 9; // points
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int PixelsPerInch = 96;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// Advance width and line height of a text in a font, in pixels, as every canvas measures it.
int MeasureTextWidth(const TFont& font, const std::string& text);
int MeasureTextHeight(const TFont& font, const std::string& text);

// The drawing surface the controls paint on. Pen, Brush and Font are read at each call, so a call draws
// with whatever they hold at that moment. Coordinates are the window's logical pixels; the pixel
// semantics are those the controls were designed against:
//  - LineTo draws from PenPos to the point without the end pixel and moves PenPos there;
//  - Rectangle and Ellipse cover [x1, x2) × [y1, y2): the pen outlines, the brush fills the inside;
//  - Pie and Arc run counter-clockwise from the direction of the start point to that of the end point,
//    seen from the centre of the bounding rectangle; equal directions give the whole ellipse;
//  - Polygon closes the outline and fills it with the brush;
//  - FillRect fills [Left, Right) × [Top, Bottom) with the brush, FrameRect outlines that area one pixel
//    wide in the brush colour; both draw nothing with a clear brush;
//  - TextOut writes with the font colour, on a brush-coloured background when the brush is solid.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }
    void LineTo(int x, int y);

    void Rectangle(int x1, int y1, int x2, int y2) { DoRectangle(TRect{x1, y1, x2, y2}); }
    void Rectangle(const TRect& r) { DoRectangle(r); }
    void Ellipse(int x1, int y1, int x2, int y2) { DoEllipse(TRect{x1, y1, x2, y2}); }
    void Ellipse(const TRect& r) { DoEllipse(r); }
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        DoArc(true, TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4});
    }
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        DoArc(false, TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4});
    }
    void Polygon(const std::vector<TPoint>& points) { DoPolygon(points); }
    void FillRect(const TRect& r) { DoFillRect(r); }
    void FrameRect(const TRect& r) { DoFrameRect(r); }
    void TextOut(int x, int y, const std::string& text) { DoTextOut(x, y, text); }
    int TextWidth(const std::string& text) const { return MeasureTextWidth(Font, text); }
    int TextHeight(const std::string& text) const { return MeasureTextHeight(Font, text); }
    // Copies source's sourceRect onto dest of this canvas, scaling when the sizes differ. The source may
    // be this canvas itself.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
        DoCopyRect(dest, source, sourceRect);
    }
    // Draws the bitmap with its top-left corner at (x, y); a transparent bitmap leaves out the pixels of
    // its transparent colour.
    void Draw(int x, int y, const TBitmap& bitmap) { DoDraw(TRect{x, y, x, y}, bitmap, false); }
    void StretchDraw(const TRect& dest, const TBitmap& bitmap) { DoDraw(dest, bitmap, true); }
    void SetPixel(int x, int y, TColor c) { DoSetPixel(x, y, c); }

    // The pixels of r as an image, for CopyRect; a canvas without pixels gives a null image.
    virtual QImage GrabRect(const TRect& r) const = 0;
    // Device pixels per canvas pixel (1.5 on a screen scaled by 1.5): a control sizes the pictures it
    // prepares off-screen with it, so that they reach the screen unscaled.
    virtual double PixelRatio() const { return 1.0; }

protected:
    virtual void DoLine(TPoint from, TPoint to) = 0;
    virtual void DoRectangle(const TRect& r) = 0;
    virtual void DoEllipse(const TRect& r) = 0;
    virtual void DoArc(bool pie, const TRect& r, TPoint start, TPoint end) = 0;
    virtual void DoPolygon(const std::vector<TPoint>& points) = 0;
    virtual void DoFillRect(const TRect& r) = 0;
    virtual void DoFrameRect(const TRect& r) = 0;
    virtual void DoTextOut(int x, int y, const std::string& text) = 0;
    virtual void DoCopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) = 0;
    // stretch false: dest.Left/Top is the position and the bitmap keeps its size.
    virtual void DoDraw(const TRect& dest, const TBitmap& bitmap, bool stretch) = 0;
    virtual void DoSetPixel(int x, int y, TColor c) = 0;

private:
    TPoint penPos_;
};

} // namespace platform
