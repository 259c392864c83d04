// The drawn controls on screens of 96, 120, 144 and 192 pixels per inch: each is rendered into an image
// of that device pixel ratio, the way Qt paints it on a scaled screen, and looked at pixel by pixel.
#include "controls/BorderPanel.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "platform/canvas/KeptFaces.h"
#include "platform/canvas/QtCanvas.h"
#include "test_ledclock_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <set>
#include <string>

using namespace controls;
using platform::TColor;

namespace {

// The widget as a screen of this device pixel ratio shows it, on a white ground.
QImage Render(QWidget& widget, double ratio) {
    QImage image(static_cast<int>(std::ceil(widget.width() * ratio)),
                 static_cast<int>(std::ceil(widget.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

TColor At(const QImage& image, int x, int y) {
    return platform::FromQColor(image.pixelColor(x, y));
}

std::set<TColor> Colours(const QImage& image, const QRect& area) {
    std::set<TColor> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(At(image, x, y));
    }
    return found;
}

// Blocks of 2 × 2 device pixels (from even coordinates) holding more than one colour. A picture drawn at
// 96 ppi and doubled has none: every canvas pixel became such a block.
int MixedBlocks(const QImage& image, const QRect& area) {
    int mixed = 0;
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                ++mixed;
        }
    }
    return mixed;
}

// Device pixels per canvas pixel of the four densities.
class ScaledPainting : public LedClockTest, public ::testing::TestWithParam<double> {
protected:
    double Ratio() const { return GetParam(); }
    // The device pixel that covers the centre of canvas pixel v.
    int Device(double v) const { return static_cast<int>((v + 0.5) * Ratio()); }
};

// The main window's clock at 3:30:15: its face is drawn at the screen's resolution, antialiased, not a
// 96-ppi picture enlarged.
TEST_P(ScaledPainting, ClockFaceAtTheScreensResolution) {
    auto clock = MakeClock(65, 65);
    UseMainWindowColours(*clock);
    const QImage shown = Render(*clock, Ratio());

    EXPECT_EQ(clock->OffscreenBitmap().PixelRatio(), Ratio());
    EXPECT_EQ(clock->OffscreenBitmap().Image().width(), static_cast<int>(std::ceil(65 * Ratio())));
    // Hands, numerals, ticks and the rim blend into the face: far more shades than the five colours.
    EXPECT_GE(Colours(shown, shown.rect()).size(), 40u);
    if (Ratio() == 2.0) {
        EXPECT_GE(MixedBlocks(shown, shown.rect()), 200);
    }
    // The hour hand (at 255°, to 47, 36) and the minute hand (down to 32, 60) lie on the face.
    EXPECT_EQ(At(shown, Device(40), Device(34)), 0x696969u);
    EXPECT_EQ(At(shown, Device(32), Device(50)), 0x696969u);
}

TEST_P(ScaledPainting, DigitalClockDigitsAtTheScreensResolution) {
    auto clock = MakeClock(200, 60);
    clock->SetStyle(TClockStyle::csDigital);
    const QImage shown = Render(*clock, Ratio());
    for (int digit = 0; digit <= 9; ++digit) {
        EXPECT_EQ(clock->DigitImage(digit).PixelRatio(), Ratio()) << digit;
        EXPECT_EQ(clock->DigitImage(digit).Width(), 22) << digit;
    }
    // The first digit, the 0 of 03.30.15, stands at 3, 3: its top bar is lit, its middle bar is not.
    EXPECT_EQ(At(shown, Device(3 + 10), Device(3 + 2)), 0xFF0000u);
    EXPECT_EQ(At(shown, Device(3 + 10), Device(3 + 27)), clock->DerivedColors().UnlitSegment);
}

// The start/stop button's caption: antialiased glyphs on a face prepared at the screen's resolution.
TEST_P(ScaledPainting, ButtonCaptionAtTheScreensResolution) {
    QWidget host;
    auto* button = new TGlowColorButton(&host);
    button->setGeometry(0, 0, 178, 92);
    button->SetColor(0xC0C0C0);
    button->SetCaption("Start / Stop");
    platform::TFont font = button->Font();
    font.Size = 24;
    button->SetFont(font);
    host.resize(button->size());
    const QImage shown = Render(*button, Ratio());
    EXPECT_EQ(button->FaceBitmap().PixelRatio(), Ratio());
    EXPECT_EQ(button->FaceBitmap().Image().height(), static_cast<int>(std::ceil(92 * Ratio())));
    // Between the bevels the gradient gives one colour per row; the caption adds its own shades.
    const QRect caption(Device(20), Device(30), Device(138) - Device(20), Device(62) - Device(30));
    std::set<TColor> rowColours;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        rowColours.insert(At(shown, Device(4), y));
    EXPECT_GE(Colours(shown, caption).size(), rowColours.size() + 20);
    if (Ratio() == 2.0) {
        EXPECT_GE(MixedBlocks(shown, caption), 100);
    }
}

// The seven-segment digit: the slanted ends of its bars blend into the background.
TEST_P(ScaledPainting, DigitBarsAntialiased) {
    QWidget host;
    host.resize(56, 56);
    auto* digit = new TDigitLed(&host);
    digit->setGeometry(0, 0, 56, 56);
    digit->SetOnColor(0x00FF00);
    digit->SetOffColor(0x0000FF);
    digit->SetCharacter("3");
    const QImage shown = Render(host, Ratio());
    int blended = 0;
    for (TColor c : Colours(shown, shown.rect()))
        blended += c != 0x00FF00u && c != 0x0000FFu && c != 0xFFFFFFu ? 1 : 0;
    EXPECT_GE(blended, 3);
    EXPECT_EQ(At(shown, Device(24), Device(3)), 0x00FF00u); // inside the lit top bar
}

// A beat lamp, placed as the second lamp of the window at 53, 8 (half a device pixel in at 1.5): its bevel
// lines lie on whole device pixels at every density, so each row of the top bevel is one of the bevel's
// shades from end to end and the face is one colour, with no half-covered pixel.
TEST_P(ScaledPainting, LampBevelOnWholeDevicePixels) {
    QWidget host;
    host.resize(100, 70);
    auto* lamp = new TBorderPanel(&host);
    lamp->setGeometry(53, 8, 33, 50);
    lamp->SetMode(MLed);
    lamp->SetLEDOnColor(0x0000FF);
    lamp->SetLEDOffColor(0xC0C0C0);
    lamp->SetLEDstatus(false);
    const QImage shown = Render(host, Ratio());
    // Device pixel edges of canvas coordinates, rounded half up as Qt places a widget.
    const auto edge = [this](int v) { return static_cast<int>(std::floor(v * Ratio() + 0.5)); };
    const std::set<TColor> shades = {0xB6B6B6, 0xACACAC, 0xA2A2A2, 0x989898, 0x8E8E8E, 0x848484};
    const QRect face(QPoint(edge(53 + 6), edge(8 + 6)), QPoint(edge(53 + 27) - 1, edge(8 + 44) - 1));
    for (int y = edge(8); y < face.top(); ++y) {
        const std::set<TColor> colours = Colours(shown, QRect(face.left(), y, face.width(), 1));
        ASSERT_EQ(colours.size(), 1u) << "device row " << y;
        EXPECT_EQ(shades.count(*colours.begin()), 1u) << "device row " << y << ": " << *colours.begin();
    }
    EXPECT_EQ(Colours(shown, face), std::set<TColor>{0xC0C0C0});
}

// A kept face is the picture drawn in place, pixel for pixel, wherever a fraction of a device pixel
// puts the control; a face is drawn once per key and again only after a move by such a fraction.
TEST_P(ScaledPainting, KeptFaceEqualsDrawingInPlace) {
    int drawn = 0;
    const auto paint = [&drawn](platform::TCanvas& canvas) {
        ++drawn;
        canvas.Brush.Color = 0xC0C0C0;
        canvas.Brush.Style = platform::TBrushStyle::bsSolid;
        canvas.FillRect(platform::TRect{0, 0, 31, 17});
        canvas.Pen.Color = 0x404040;
        canvas.Pen.Width = 1;
        canvas.MoveTo(0, 16);
        canvas.LineTo(30, 16);
        canvas.LineTo(30, 0);
        canvas.Brush.Color = 0x00FFFF;
        canvas.Polygon({{4, 3}, {12, 3}, {14, 8}, {12, 13}, {4, 13}});
    };
    platform::TKeptFaces faces(2);
    for (const double offset : {0.0, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const auto onScreen = [&](auto draw) {
            QImage image(64, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setTransform(QTransform::fromTranslate(3 + offset, 2 + offset).scale(Ratio(), Ratio()));
            draw(painter);
            return image;
        };
        const QImage direct = onScreen([&](QPainter& painter) {
            platform::TQtCanvas canvas(painter);
            paint(canvas);
        });
        drawn = 0;
        for (int repaint = 0; repaint < 3; ++repaint) {
            const QImage kept =
                onScreen([&](QPainter& painter) { faces.Draw(painter, QSize(31, 17), 7, paint); });
            ASSERT_EQ(kept, direct) << "repaint " << repaint;
        }
        EXPECT_EQ(drawn, 1);
    }
    EXPECT_EQ(faces.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Densities, ScaledPainting, ::testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const auto& info) {
                             return std::to_string(std::lround(info.param * 96)) + "ppi";
                         });

} // namespace
