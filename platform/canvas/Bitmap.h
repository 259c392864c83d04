#pragma once

#include "platform/canvas/Canvas.h"

#include <QImage>
#include <memory>

namespace platform {

class TQtCanvas;

// An off-screen picture with its own canvas; a control paints into one and shows it, and Draw puts one
// on another canvas. Its size is in canvas pixels; at a pixel ratio above 1 it holds that many more
// device pixels, so that a picture prepared for a scaled screen reaches it without being enlarged.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height, double pixelRatio = 1.0);
    ~TBitmap();
    TBitmap(TBitmap&&) noexcept;
    TBitmap& operator=(TBitmap&&) noexcept;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // New pixels are white; pixels inside both sizes keep their colour.
    void SetSize(int width, int height);
    double PixelRatio() const { return pixelRatio_; }
    // A new ratio keeps the size and starts a white picture.
    void SetPixelRatio(double ratio);
    TCanvas& Canvas();

    // Takes a copy of the picture's pixels; the picture's own device pixel ratio becomes the bitmap's.
    void Assign(const QImage& image);
    // A resource or file path as QImage reads it; false when it cannot be read.
    bool LoadFromFile(const std::string& path);
    // The device pixels, with the bitmap's pixel ratio as the image's device pixel ratio.
    const QImage& Image() const { return *image_; }
    // The colour at the centre of canvas pixel (x, y); black outside.
    TColor Pixel(int x, int y) const;

    // With Transparent on, Draw leaves out the pixels of TransparentColor, or with TransparentColor
    // clDefault, of the bottom-left pixel's colour.
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    TColor EffectiveTransparentColor() const;

    static constexpr TColor clDefault = 0x20000000u;

private:
    int width_ = 0;
    int height_ = 0;
    double pixelRatio_ = 1.0;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<TQtCanvas> canvas_;
};

} // namespace platform
