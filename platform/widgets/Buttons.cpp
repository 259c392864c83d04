/*
 * Forwards Qt's clicked signal to OnClick through CallEvent, and keeps a button's picture together
 * with the path it was loaded from.
 */
#include "platform/widgets/Buttons.h"
#include "platform/widgets/EventCall.h"

#include <QIcon>

namespace platform {

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent) {
    connect(this, &QPushButton::clicked, this, [this] { CallEvent(OnClick, this); });
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    path_.clear();
    setIcon(QIcon(glyph_));
    setIconSize(glyph_.size());
}

void TBitBtn::LoadGlyph(const QString& path) {
    // SetGlyph clears path_, so the path has to be stored after it.
    SetGlyph(QPixmap(path));
    path_ = path;
}

} // namespace platform
