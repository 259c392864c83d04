/*
 * Resolves stored colours to plain RGB and converts them to and from Qt's colours.
 */
#include "platform/canvas/Color.h"

#include <QColor>

namespace platform {

namespace {

struct SystemColorEntry {
    TColor Color;
    TColor Rgb;
};

// The default desktop scheme of the system the controls were drawn for.
constexpr SystemColorEntry SystemScheme[] = {
    {clWindow, 0xFFFFFF},       {clWindowFrame, 0x646464}, {clWindowText, 0x000000},
    {clActiveBorder, 0xB4B4B4}, {clBtnFace, 0xF0F0F0},     {clBtnShadow, 0xA0A0A0},
    {clGrayText, 0x6D6D6D},     {clBtnText, 0x000000},     {clBtnHighlight, 0xFFFFFF},
    {cl3DDkShadow, 0x696969},
};

} // namespace

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c))
        return c & 0x00FFFFFFu;
    for (const auto& entry : SystemScheme) {
        // Only the low byte is compared: clBtnFace, 0x8000000F, matches on 0x0F and gives
        // 0xF0F0F0.
        if ((entry.Color & 0xFF) == (c & 0xFF))
            return entry.Rgb;
    }
    return clBlack;
}

QColor ToQColor(TColor c) {
    // Resolving comes first, since the low bytes of a system colour are an index and not colour
    // channels.
    const TColor rgb = ColorToRGB(c);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor& c) {
    // Alpha is dropped and the top byte is zero, so the result is never taken for a system colour.
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace platform
