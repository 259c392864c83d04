/*
 * Runs a push button that is drawn into a bitmap and copied from there to the screen. Setters
 * store a value, refresh the shades or gradient table derived from it, and mark the bitmap stale;
 * paintEvent redraws it only when needed. A mouse press goes through SetDown, which also releases
 * the rest of the group and reports the change. The release decides whether the button stays down
 * and then runs OnClick, which a timer can also repeat while the button is held.
 */
#include "controls/GlowColBtn.h"

#include "controls/StoreIfChanged.h"
#include "platform/canvas/QtCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace controls {

TGlowColorButton::TGlowColorButton(QWidget* owner) : QWidget(owner) {
    setFocusPolicy(Qt::NoFocus);
    // Qt then skips erasing the background, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(75, 25);
    // Shades and table must be built here: SetColor returns early for the default colour and would
    // never fill them.
    UpdateBevelColors();
    gradientTable_ = BuildGradientTable(color_, gradientDirection_);
}

TGlowColorButton::~TGlowColorButton() = default;

void TGlowColorButton::UpdateBevelColors() {
    shades_ = ButtonBevelColors(color_, contrastHighlight_, contrastShadow_);
}

// The table may be out of date while no gradient is shown; SetGradientStyle comes through here and
// rebuilds it when one is switched on.
void TGlowColorButton::RebuildGradientIfShown() {
    if (gradientStyle_ != gsNone)
        gradientTable_ = BuildGradientTable(color_, gradientDirection_);
}

// Calling update() alone would only copy the old bitmap again.
void TGlowColorButton::Invalidate() {
    faceValid_ = false;
    update();
}

void TGlowColorButton::SetColor(TColor color) {
    if (color == color_)
        return;
    color_ = color;
    UpdateBevelColors();
    RebuildGradientIfShown();
    Invalidate();
}

// A value outside 0 … 9 is ignored, not clamped.
void TGlowColorButton::SetContrastHighlight(TContrast value) {
    if (value == contrastHighlight_ || value < 0 || value > 9)
        return;
    contrastHighlight_ = value;
    UpdateBevelColors();
    RebuildGradientIfShown();
    Invalidate();
}

void TGlowColorButton::SetContrastShadow(TContrast value) {
    if (value == contrastShadow_ || value < 0 || value > 9)
        return;
    contrastShadow_ = value;
    UpdateBevelColors();
    RebuildGradientIfShown();
    Invalidate();
}

// The bevel must stay below half of each side as it is at the time of the call: at 75 × 25 the
// largest width accepted is 11.
void TGlowColorButton::SetBevelWidth(int value) {
    if (value == bevelWidth_ || value < 0 || value >= height() / 2 || value >= width() / 2)
        return;
    bevelWidth_ = value;
    Invalidate();
}

void TGlowColorButton::SetBorderColor(TColor color) {
    if (StoreIfChanged(borderColor_, color))
        Invalidate();
}

void TGlowColorButton::SetBorderStyle(TGlowBorderStyle style) {
    if (StoreIfChanged(borderStyle_, style))
        Invalidate();
}

void TGlowColorButton::SetGradientStyle(TGradientStyle style) {
    // Stored first, because RebuildGradientIfShown tests the new style.
    gradientStyle_ = style;
    RebuildGradientIfShown();
    Invalidate();
}

void TGlowColorButton::SetGradientDirection(TGradDirection direction) {
    gradientDirection_ = direction;
    RebuildGradientIfShown();
    Invalidate();
}

void TGlowColorButton::SetTopMargin(int value) {
    if (StoreIfChanged(topMargin_, value))
        Invalidate();
}

void TGlowColorButton::SetCaption(const std::string& caption) {
    if (StoreIfChanged(caption_, caption))
        Invalidate();
}

void TGlowColorButton::SetFont(const platform::TFont& font) {
    if (StoreIfChanged(font_, font))
        Invalidate();
}

void TGlowColorButton::SetDown(bool value) {
    if (value == down_)
        return;
    // Set before any drawing, since DrawFrame reads it to choose the bevel colours and the
    // direction of the shift.
    down_ = value;
    // A gradient may change with the down state, and a stale bitmap holds nothing worth shifting;
    // both need a full redraw. Otherwise the bitmap is edited in place and stays valid, so the
    // next paintEvent merely copies it.
    if (gradientStyle_ != gsNone || !faceValid_) {
        Invalidate();
    } else {
        DrawFrame(face_.Canvas(), true);
        update();
    }
    // The other buttons go up, and report it, before this one reports going down.
    if (grouped_ && value)
        ReleaseGroup(groupIndex_);
    if (OnStateChange)
        OnStateChange(this);
}

// A group is the grouped buttons with the same index under the same parent. The SetDown(false)
// calls cannot come back here, because only a button going down releases its group.
void TGlowColorButton::ReleaseGroup(int groupIndex) {
    if (parentWidget() == nullptr)
        return;
    for (QObject* child : parentWidget()->children()) {
        auto* other = qobject_cast<TGlowColorButton*>(child);
        if (other != nullptr && other != this && other->grouped_ && other->groupIndex_ == groupIndex &&
            other->down_)
            other->SetDown(false);
    }
}

void TGlowColorButton::Paint(platform::TCanvas& canvas) const {
    const platform::TRect client{0, 0, width(), height()};
    const platform::TRect face = FaceRect(client, bevelWidth_, borderStyle_);
    canvas.Font = font_;
    canvas.Brush.Style = platform::TBrushStyle::bsSolid;
    canvas.Brush.Color = color_;
    canvas.FillRect(face);
    if (gradientStyle_ != gsNone) {
        DrawGradient(canvas);
        canvas.Brush.Style = platform::TBrushStyle::bsClear;
    }
    if (!caption_.empty()) {
        const TPoint at = CaptionPosition(face, canvas.TextWidth(caption_), canvas.TextHeight(caption_),
                                          topMargin_, changeDirection_, down_);
        if (!isEnabled())
            canvas.Font.Color = platform::clGrayText;
        canvas.TextOut(at.X, at.Y, caption_);
    }
    // Comes last because a gradient covers the whole client area, bevel included. No shift is
    // needed: CaptionPosition has already allowed for the down state.
    DrawFrame(canvas, false);
}

void TGlowColorButton::DrawGradient(platform::TCanvas& canvas) const {
    const platform::TRect client{0, 0, width(), height()};
    const bool inverted = changeDirection_ && down_;
    if (gradientStyle_ == gsPyramid) {
        canvas.Pen.Width = 1;
        canvas.Pen.Style = platform::TPenStyle::psSolid;
        DrawStrokes(canvas, PyramidStrokes(client, gradientTable_, inverted));
        return;
    }
    for (const TColorFill& band : GradientBands(client, gradientStyle_, gradientTable_, inverted)) {
        canvas.Brush.Color = band.Color;
        canvas.FillRect(band.Rect);
    }
}

void TGlowColorButton::DrawFrame(platform::TCanvas& canvas, bool shift) const {
    const TButtonFrame frame =
        ButtonFrame(platform::TRect{0, 0, width(), height()}, borderStyle_, bevelWidth_, down_,
                    TFrameColors{borderColor_, shades_.Light, shades_.Dark});
    canvas.Brush.Style = platform::TBrushStyle::bsSolid;
    canvas.Pen.Style = platform::TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    if (frame.FrameRect) {
        canvas.Brush.Color = frame.FrameColor;
        canvas.FrameRect(*frame.FrameRect);
    }
    DrawStrokes(canvas, frame.Strokes);
    // Both areas lie inside the bevel, so the strokes just drawn are not overwritten.
    if (shift) {
        const TFaceShift move = FaceShift(frame.Inner, bevelWidth_, down_);
        canvas.CopyRect(move.Dest, canvas, move.Source);
    }
}

void TGlowColorButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    platform::TQtCanvas screen(painter);
    // The face is prepared at the screen's resolution, so a scaled screen shows it unenlarged.
    const double ratio = screen.PixelRatio();
    // Comparing size and pixel ratio here makes a separate resize handler unnecessary.
    if (!faceValid_ || face_.Width() != width() || face_.Height() != height() ||
        face_.PixelRatio() != ratio) {
        face_.SetPixelRatio(ratio);
        face_.SetSize(width(), height());
        // Corner pixels the bevel leaves out show the background behind the button.
        face_.Canvas().Brush.Color = platform::FromQColor(palette().color(backgroundRole()));
        face_.Canvas().Brush.Style = platform::TBrushStyle::bsSolid;
        face_.Canvas().FillRect(platform::TRect{0, 0, width(), height()});
        Paint(face_.Canvas());
        // Set only after Paint returns, so a drawing that throws is tried again at the next
        // repaint.
        faceValid_ = true;
    }
    screen.Draw(0, 0, face_);
}

void TGlowColorButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // Saved before SetDown changes it; the release needs to know whether this press found the
    // button already down.
    wasDown_ = down_;
    if (!down_)
        SetDown(true);
    pressed_ = true;
    if (allowTimer_) {
        if (repeatTimer_ == nullptr) {
            repeatTimer_ = new QTimer(this);
            connect(repeatTimer_, &QTimer::timeout, this, &TGlowColorButton::RepeatTimerTick);
        }
        // Ticks leave the timer at the short interval, so each press restores the delay. With the
        // defaults, repeats come about 400, 500 and 600 ms after the press.
        repeatTimer_->setInterval(timerDelay_);
        repeatTimer_->start();
    }
}

void TGlowColorButton::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton) {
        // A grouped button stays down after its first press. Pressed again, it comes up only with
        // AllowAllUp; an ungrouped button always comes up.
        const bool staysDown = grouped_ && !(wasDown_ && allowAllUp_);
        if (down_ && !staysDown)
            SetDown(false);
        // The repeat ends before OnClick runs, so a handler with its own event loop gets no
        // further ticks from this press.
        pressed_ = false;
        if (repeatTimer_ != nullptr)
            repeatTimer_->stop();
        if (OnClick)
            OnClick(this);
    }
    QWidget::mouseReleaseEvent(event);
}

void TGlowColorButton::RepeatTimerTick() {
    if (repeatTimer_ != nullptr)
        repeatTimer_->setInterval(timerInterval_);
    // The left button holds the mouse from press to release, so pressed_ is the capture.
    if (!down_ || !isEnabled() || !pressed_ || !OnClick)
        return;
    // A handler that throws ends the repeat; otherwise the next tick would call it again.
    try {
        OnClick(this);
    } catch (...) {
        if (repeatTimer_ != nullptr)
            repeatTimer_->stop();
        throw;
    }
}

void TGlowColorButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Enabling or disabling releases an ungrouped button, with its OnStateChange, while a
        // grouped one keeps its state.
        if (!grouped_)
            SetDown(false);
        // The caption's colour depends on the enabled state, so a shifted bitmap would not do.
        Invalidate();
    } else if (event->type() == QEvent::FontChange) {
        Invalidate();
    }
}

} // namespace controls
