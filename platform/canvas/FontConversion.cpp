/*
 * Builds the Qt font used for both measuring and drawing text.
 */
#include "platform/canvas/FontConversion.h"

#include "platform/canvas/Scale.h"

#include <QString>
#include <algorithm>

namespace platform {

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    // A point is 1/72 inch: 9 points at 96 pixels per inch give 12 pixels. Qt needs a size above
    // zero.
    f.setPixelSize(std::max(1, MulDiv(font.Size, font.PixelsPerInch, 72)));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace platform
