#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"
#include "platform/widgets/Events.h"

#include <QWidget>
#include <string>

// Scaling. Every geometry of the window, designed (MainUnit.ui) and built in code, is given to Qt in
// logical pixels with the 96-PPI design values; Qt multiplies each value by the screen's device pixel
// ratio once on the way to the screen (QT_SCALE_FACTOR, or the monitor's density). Code-built geometry
// goes through s(v) = platform::MulDiv(v, platform::ScreenPPI(), 96): ScreenPPI() is the logical density
// Qt leaves to the program, 96 while Qt scales (also under QT_SCALE_FACTOR), so s() adds no second
// scaling and still scales a platform that reports a logical density instead of a pixel ratio. Never
// scale a value read back from a widget (Left, Width, ...) again: it is already in the same logical units.
// Each left, top, width and height reaches the screen as round(v × ratio), half away from zero, also for
// negative values, which is MulDiv(v, 96 × ratio, 96): at ratio 1.25, 698 gives 873; at 1.5 a child at
// 53, 8, 33, 50 stands at 80, 12, 50, 75 and a top of -3 becomes -5 (seen with xwininfo under Xvfb,
// QT_USE_NATIVE_WINDOWS=1). Two consequences: a value derived from other values (a sum, a quotient) is
// computed in logical pixels and rounded once, so it can differ by one device pixel from the same
// arithmetic on already scaled numbers; and a size that must stay the same in device pixels at every
// density can only be approximated (v / ratio, rounded). Fonts: a point size scales with the window;
// SetFontHeight takes the design character height in logical pixels.

namespace platform {

// What every designed control kind adds to its Qt widget: bounds, hint, enabling, visibility and font
// under the names the form's handlers use. Base is the Qt widget class the control is built on.
template <class Base> class TControl : public Base {
public:
    using Base::Base;

    void SetBounds(int left, int top, int width, int height) { this->setGeometry(left, top, width, height); }
    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }

    // The hint is the tooltip.
    std::string Hint() const { return this->toolTip().toStdString(); }
    void SetHint(const std::string& hint) { this->setToolTip(QString::fromStdString(hint)); }

    // A disabled control greys its text.
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    // Its own visibility flag, true also while a parent hides it.
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool visible) { this->setVisible(visible); }

    // Name, size in points, style and colour; the colour is the text colour while enabled.
    void SetFont(const TFont& font) { ApplyFont(*this, font); }
    // The character height in logical pixels, as the form gives font heights.
    void SetFontHeight(int pixels) { ApplyFontHeight(*this, pixels); }
    TColor FontColor() const { return FontColorOf(*this); }
    void SetFontColor(TColor color) { ApplyFontColor(*this, color); }
};

void ApplyFont(QWidget& widget, const TFont& font);
void ApplyFontHeight(QWidget& widget, int pixels);
void ApplyFontColor(QWidget& widget, TColor color);
TColor FontColorOf(const QWidget& widget);

} // namespace platform
