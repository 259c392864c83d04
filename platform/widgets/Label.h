#pragma once

#include "platform/widgets/Control.h"

#include <QLabel>
#include <string>

namespace platform {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A text on the window: Caption, Font, Alignment; greyed while disabled. Designed as a QLabel
// (text = Caption, alignment). With AutoSize off (the default here, as the form places every label) the
// label keeps its bounds whatever the text; with it on, it fits its size to the text.
class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    // Vertically centred rather than at the top.
    void SetLayoutCentred(bool centred);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

private:
    bool autoSize_ = false;
};

// A static text: a label that wraps its caption at word boundaries within its bounds.
class TStaticText : public TLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);
};

} // namespace platform
