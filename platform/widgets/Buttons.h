#pragma once

#include "platform/widgets/Control.h"

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <string>

namespace platform {

// A push button with a caption. OnClick fires on a click, on the space key while it has the focus, and on
// Click() from code. Designed as a QPushButton (text = Caption).
class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    void Click() { click(); }

    TNotifyEvent OnClick;
};

// A push button showing a picture (its glyph) at the picture's own size, centred and clipped to the
// button, beside an optional caption. Designed as a QPushButton with the dynamic property "Glyph" (a
// resource path such as ":/about/donate.png", stdset="0").
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QString Glyph READ GlyphPath WRITE LoadGlyph)
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);
    // Loads the glyph from a file or resource; a path that does not load leaves the button without one.
    void LoadGlyph(const QString& path);
    QString GlyphPath() const { return path_; }

private:
    QPixmap glyph_;
    QString path_;
};

} // namespace platform
