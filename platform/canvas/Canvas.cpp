/*
 * Holds the pen movement and text measuring that canvases share; measuring uses the same font
 * conversion as drawing, so both agree.
 */
#include "platform/canvas/Canvas.h"

#include "platform/canvas/FontConversion.h"

#include <QFontMetrics>
#include <QString>

namespace platform {

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    // The pen moves before the line is drawn, hence the saved start.
    penPos_ = TPoint{x, y};
    DoLine(from, penPos_);
}

int MeasureTextWidth(const TFont& font, const std::string& text) {
    return QFontMetrics(ToQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

int MeasureTextHeight(const TFont& font, const std::string& /*text*/) {
    return QFontMetrics(ToQFont(font)).height();
}

} // namespace platform
