/*
 * Shows one character as a set of bars. The setters change the state and request a repaint;
 * paintEvent passes size and lit segments to the kept faces, with Paint as the routine that draws
 * one. Colours are not part of that key, so a change of bar colour has to clear the faces.
 */
#include "controls/Digitled.h"

#include "controls/StoreIfChanged.h"
#include "platform/canvas/QtCanvas.h"

#include <QPainter>

namespace controls {

TDigitLed::TDigitLed(QWidget* owner) : QWidget(owner) {
    resize(DefaultWidth, DefaultHeight);
    offColor_ = color_;
}

// Paint does not read this colour, so the kept faces stay valid.
void TDigitLed::SetColor(TColor color) {
    if (StoreIfChanged(color_, color))
        update();
}

void TDigitLed::SetOnColor(TColor color) {
    if (StoreIfChanged(onColor_, color))
        Invalidate();
}

void TDigitLed::SetOffColor(TColor color) {
    if (StoreIfChanged(offColor_, color))
        Invalidate();
}

// Masked before the comparison, so bits above the twelve bars never count as a change. The
// character stays as it was, and a later SetLedStyle derives the segments from it again.
void TDigitLed::SetSegments(TBarSet segments) {
    if (StoreIfChanged(state_.Segments, segments & AllBars))
        update();
}

void TDigitLed::SetLedStyle(TLedStyles style) {
    ledStyle_ = style;
    SetCharacter(state_.Character);
}

void TDigitLed::SetCharacter(const std::string& text) {
    state_ = AssignCharacter(state_, text, ledStyle_);
    update();
}

void TDigitLed::Paint(platform::TCanvas& canvas) const {
    if (parentWidget() == nullptr)
        return;
    const int gx = GridStep(width());
    const int gy = GridStep(height());
    canvas.Pen.Width = 1;
    canvas.Pen.Style = platform::TPenStyle::psSolid;
    canvas.Brush.Style = platform::TBrushStyle::bsSolid;
    for (int bit = 0; bit < DigitBarCount; ++bit) {
        const auto bar = static_cast<TDigitBars>(bit);
        canvas.Brush.Color = (state_.Segments & BarBit(bar)) != 0 ? onColor_ : offColor_;
        // Lit bars are outlined in the unlit colour too, which keeps a visible seam between
        // neighbours.
        canvas.Pen.Color = offColor_;
        canvas.Polygon(BarPolygon(bar, gx, gy));
    }
}

void TDigitLed::paintEvent(QPaintEvent* /*event*/) {
    // One face per set of lit segments: while the metronome runs the display changes with every beat
    // but shows only the few beat numbers of the bar.
    QPainter painter(this);
    faces_.Draw(painter, size(), state_.Segments, [this](platform::TCanvas& canvas) { Paint(canvas); });
}

void TDigitLed::Invalidate() {
    faces_.Clear();
    update();
}

} // namespace controls
