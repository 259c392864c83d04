/*
 * Draws a bevelled widget and gives it the mouse and keyboard behaviour of a plain panel, a push
 * button or a lamp. Changes to the look end in a repaint, where paintEvent has the kept faces call
 * Paint, and Paint fills, writes the caption and draws the strokes computed from Look. Faces are
 * kept by colour, so a change to anything else in the look must drop them through Invalidate or
 * RepaintNow. In button mode the enter, press, release and leave handlers share the saved colours:
 * entry stores the normal look, press stores the colour before darkening, and release or leave
 * restores them.
 */
#include "controls/BorderPanel.h"

#include "controls/StoreIfChanged.h"
#include "platform/canvas/QtCanvas.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace controls {

TBorderPanel::TBorderPanel(QWidget* owner) : QWidget(owner) {
    // The panel paints its whole face itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ledOnColor_ = color_;
    savedFontColor_ = font_.Color;
}

// A button has to start raised, because mousePressEvent reacts only to bdUp and SetBorderDirection
// refuses changes in MButton mode. The repaint asked for here comes later from the event loop, so
// it already sees the new mode_.
void TBorderPanel::SetMode(TComponentMode mode) {
    if (mode == MButton) {
        borderDirection_ = bdUp;
        Invalidate();
    }
    mode_ = mode;
}

// The kept faces stay, since they are looked up by colour: returning to an earlier colour can
// reuse its face.
void TBorderPanel::SetColor(TColor color) {
    if (StoreIfChanged(color_, color))
        update();
}

void TBorderPanel::SetFont(const platform::TFont& font) {
    if (StoreIfChanged(font_, font))
        Invalidate();
}

void TBorderPanel::SetCaption(const std::string& caption) {
    if (StoreIfChanged(caption_, caption))
        Invalidate();
}

// Outside MLed mode the call is ignored and ledStatus_ keeps its old value. A new on or off colour
// shows only at the next call, because the setters for those colours just store them.
void TBorderPanel::SetLEDstatus(bool on) {
    if (mode_ != MLed)
        return;
    ledStatus_ = on;
    SetColor(on ? ledOnColor_ : ledOffColor_);
}

void TBorderPanel::SetColBorderFrame(TColor c) {
    if (StoreIfChanged(colBorderFrame_, c))
        Invalidate();
}

void TBorderPanel::SetColInnerFrame(TColor c) {
    if (StoreIfChanged(colInnerFrame_, c))
        Invalidate();
}

void TBorderPanel::SetBorderWidthNew(int value) {
    // The margins are compared as well as the width: borderWidth_ starts at 6 while a new widget's
    // margins are 0, so a first request for 6 must still set the margins and move the children by
    // 6.
    value = ClampBorderWidth(value, width(), height());
    if (value == borderWidth_ && contentsMargins() == QMargins(value, value, value, value))
        return;
    // The inner border is part of the frame: child positions count from inside it, so children placed
    // by coordinates move with it, and a layout keeps the same distance from the edge.
    const int shift = value - contentsMargins().left();
    borderWidth_ = value;
    setContentsMargins(value, value, value, value);
    // Windows are skipped because their position is not relative to the panel, and widgets in the
    // layout because the layout places them from the new margins. With margins going from 6 to 10,
    // any other child at (10, 10) moves to (14, 14).
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow() && (layout() == nullptr || layout()->indexOf(child) < 0))
            child->move(child->pos() + QPoint(shift, shift));
    }
    Invalidate();
}

void TBorderPanel::SetBorderFrameShow(bool show) {
    if (StoreIfChanged(borderFrameShow_, show))
        Invalidate();
}

void TBorderPanel::SetBorderInnerFrameShow(bool show) {
    if (StoreIfChanged(borderInnerFrameShow_, show))
        Invalidate();
}

void TBorderPanel::SetBorderDark(int value) {
    if (value < 0 || value == borderDark_)
        return;
    borderDark_ = value;
    Invalidate();
}

void TBorderPanel::SetBorderLight(int value) {
    if (StoreIfChanged(borderLight_, value))
        Invalidate();
}

// In button mode the direction belongs to the mouse handlers, which use it to tell whether the
// button is pressed.
void TBorderPanel::SetBorderDirection(TBorderDirection direction) {
    if (mode_ == MButton || direction == borderDirection_)
        return;
    borderDirection_ = direction;
    Invalidate();
}

TBorderLook TBorderPanel::Look() const {
    TBorderLook look;
    look.Width = width();
    look.Height = height();
    look.Color = color_;
    look.Mode = mode_;
    look.Direction = borderDirection_;
    look.BorderWidth = borderWidth_;
    look.BorderDark = borderDark_;
    look.FrameShow = borderFrameShow_;
    look.FrameColor = colBorderFrame_;
    look.InnerFrameShow = borderInnerFrameShow_;
    look.InnerFrameColor = colInnerFrame_;
    return look;
}

void TBorderPanel::Paint(platform::TCanvas& canvas) const {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = platform::TBrushStyle::bsSolid;
    canvas.FillRect(platform::TRect{0, 0, width(), height()});
    if (!caption_.empty()) {
        canvas.Font = font_;
        // A caption 40 wide on a panel 100 wide starts at x = 30. One wider than the panel gets a
        // negative start and is cut off on both sides.
        canvas.TextOut((width() - canvas.TextWidth(caption_)) / 2,
                       (height() - canvas.TextHeight(caption_)) / 2, caption_);
    }
    canvas.Pen.Width = 1;
    canvas.Pen.Style = platform::TPenStyle::psSolid;
    // The strokes come last, so the border lies over a caption that reaches into it.
    DrawStrokes(canvas, BorderStrokes(Look()));
}

void TBorderPanel::paintEvent(QPaintEvent* /*event*/) {
    // Faces are drawn once and kept, one per colour: a beat lamp goes back and forth between a few
    // colours many times a second, and every repaint of the lamps and the digit that lie on the top
    // panel needs the panel's face beneath them again.
    QPainter painter(this);
    faces_.Draw(painter, size(), color_, [this](platform::TCanvas& canvas) { Paint(canvas); });
}

void TBorderPanel::Invalidate() {
    faces_.Clear();
    update();
}

// Unlike update(), repaint() paints before it returns. DialogKey relies on this: it changes the
// colour and puts it back within one call, so a deferred paint would show only the final colour.
void TBorderPanel::RepaintNow() {
    faces_.Clear();
    repaint();
}

void TBorderPanel::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mouseInside_ = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (mode_ != MButton)
        return;
    // Saved after OnMouseEnter has run, so a colour set by that handler counts as the normal look
    // to which the button returns.
    colorAtEntry_ = color_;
    savedFontColor_ = font_.Color;
    color_ = colHighlight_;
    font_.Color = colFontHighlight_;
    Invalidate();
}

void TBorderPanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    mouseInside_ = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
    // While the button is held down the look is left alone; mouseReleaseEvent finds mouseInside_
    // false and restores it then.
    if (mode_ != MButton || borderDirection_ != bdUp)
        return;
    font_.Color = savedFontColor_;
    color_ = colorAtEntry_;
    Invalidate();
}

void TBorderPanel::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Set in every mode, so plain panels and lamps report clicks too; only the pressed look below
    // is limited to buttons.
    clickPending_ = true;
    if (mode_ != MButton || borderDirection_ != bdUp)
        return;
    colorAtPress_ = color_;
    // With a border of 6 the step is max(21, 6 / 21) = 21, so a channel of 240 becomes 219.
    color_ = Darken(color_, 20, borderWidth_);
    borderDirection_ = bdDown;
    Invalidate();
}

void TBorderPanel::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A click needs the press and the release on the panel, as with any platform control.
    const bool click = clickPending_ && rect().contains(event->position().toPoint());
    clickPending_ = false;
    // The handler runs while a button still looks pressed, and the panel must outlive the call
    // because its members are used afterwards. In button mode a colour set by the handler is
    // replaced by the saved one below.
    if (click)
        Click();
    if (mode_ != MButton || borderDirection_ != bdDown)
        return;
    color_ = colorAtPress_;
    borderDirection_ = bdUp;
    // The colour from before the press is normally the highlight, which is right only while the
    // pointer is still over the panel. Otherwise the look from before entry comes back.
    if (!mouseInside_) {
        color_ = colorAtEntry_;
        font_.Color = savedFontColor_;
    }
    Invalidate();
}

void TBorderPanel::keyPressEvent(QKeyEvent* event) {
    if (DialogKey(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TBorderPanel::CanFocus() const {
    return isVisible() && isEnabled();
}

bool TBorderPanel::DialogKey(int key, Qt::KeyboardModifiers modifiers) {
    // Only these four modifiers count, so others, such as the keypad flag, do not stop Escape from
    // working.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key != Qt::Key_Escape || held != Qt::NoModifier || !CanFocus())
        return false;
    const TColor saved = color_;
    if (mode_ == MButton) {
        color_ = colHighlight_;
        RepaintNow();
    }
    Click();
    // The mode is tested again because OnClick may have changed it. The saved colour replaces
    // whatever the handler set, as it does after a mouse click.
    if (mode_ == MButton) {
        color_ = saved;
        RepaintNow();
    }
    return true;
}

void TBorderPanel::Click() {
    if (OnClick)
        OnClick(this);
}

} // namespace controls
