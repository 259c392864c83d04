/*
 * Sets font and text colour on a plain QWidget, so that the TControl template can share this code
 * whatever its base class. The setters copy the widget's current font or palette, change some
 * parts and set the copy back, which keeps the remaining attributes.
 */
#include "platform/widgets/Control.h"

#include <QFont>
#include <QPalette>

namespace platform {

void ApplyFont(QWidget& widget, const TFont& font) {
    QFont f = widget.font();
    f.setFamily(QString::fromStdString(font.Name));
    f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    widget.setFont(f);
    ApplyFontColor(widget, font.Color);
}

void ApplyFontHeight(QWidget& widget, int pixels) {
    QFont f = widget.font();
    // A QFont holds either a pixel or a point size, so the later call of ApplyFontHeight and
    // ApplyFont decides the size.
    f.setPixelSize(pixels);
    widget.setFont(f);
}

void ApplyFontColor(QWidget& widget, TColor color) {
    // Only the enabled states: a disabled control keeps the desktop's grey text.
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Labels draw with WindowText, lists and edit fields with Text, push buttons with
        // ButtonText.
        palette.setColor(group, QPalette::WindowText, ToQColor(color));
        palette.setColor(group, QPalette::Text, ToQColor(color));
        palette.setColor(group, QPalette::ButtonText, ToQColor(color));
    }
    widget.setPalette(palette);
}

TColor FontColorOf(const QWidget& widget) {
    return FromQColor(widget.palette().color(QPalette::Active, QPalette::WindowText));
}

} // namespace platform
