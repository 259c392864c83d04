/*
 * Maps caption, alignment and automatic sizing onto QLabel. Qt keeps horizontal and vertical
 * alignment in one flag set, so each alignment setter replaces its own half and masks out the
 * other half to keep it.
 */
#include "platform/widgets/Label.h"

namespace platform {

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) {
    // Qt's default format would guess, and render a caption that looks like HTML as rich text.
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    if (autoSize_)
        adjustSize();
}

TAlignment TLabel::Alignment() const {
    if (alignment() & Qt::AlignRight)
        return TAlignment::taRightJustify;
    if (alignment() & Qt::AlignHCenter)
        return TAlignment::taCenter;
    // What is neither right nor centred, justified text included, reads as left.
    return TAlignment::taLeftJustify;
}

void TLabel::SetAlignment(TAlignment alignment) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == TAlignment::taRightJustify)
        horizontal = Qt::AlignRight;
    else if (alignment == TAlignment::taCenter)
        horizontal = Qt::AlignHCenter;
    setAlignment(horizontal | (this->alignment() & Qt::AlignVertical_Mask));
}

void TLabel::SetLayoutCentred(bool centred) {
    setAlignment((alignment() & Qt::AlignHorizontal_Mask) | (centred ? Qt::AlignVCenter : Qt::AlignTop));
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    // Fits the size at once; later captions refit it in SetCaption.
    if (autoSize_)
        adjustSize();
}

TStaticText::TStaticText(QWidget* parent) : TLabel(parent) {
    setWordWrap(true);
}

} // namespace platform
