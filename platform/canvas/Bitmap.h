#pragma once

#include "platform/canvas/Canvas.h"

#include <QImage>
#include <memory>

namespace platform {

class TQtCanvas;

// An off-screen picture with its own canvas; a control paints into one and shows it, and Draw puts one
// on another canvas.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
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
    TCanvas& Canvas();

    // Takes a copy of the picture's pixels.
    void Assign(const QImage& image);
    // A resource or file path as QImage reads it; false when it cannot be read.
    bool LoadFromFile(const std::string& path);
    const QImage& Image() const { return *image_; }
    TColor Pixel(int x, int y) const;

    // With Transparent on, Draw leaves out the pixels of TransparentColor, or with TransparentColor
    // clDefault, of the bottom-left pixel's colour.
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    TColor EffectiveTransparentColor() const;

    static constexpr TColor clDefault = 0x20000000u;

private:
    std::unique_ptr<QImage> image_;
    std::unique_ptr<TQtCanvas> canvas_;
};

} // namespace platform
