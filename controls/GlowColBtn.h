#pragma once

#include "controls/GlowGeometry.h"
#include "controls/NotifyEvent.h"
#include "platform/canvas/Bitmap.h"

#include <QWidget>
#include <cstdint>
#include <string>

class QTimer;

namespace controls {

// A push button drawn entirely by the program: a gradient face from one base colour, a bevel in a light
// and a dark shade of it, the caption centred. It can stay down, work in a group of mutually exclusive
// buttons and reports every change of its down state. It takes no keyboard focus.
class TGlowColorButton : public QWidget {
    Q_OBJECT
public:
    explicit TGlowColorButton(QWidget* owner = nullptr);
    ~TGlowColorButton() override;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TContrast ContrastHighlight() const { return contrastHighlight_; }
    void SetContrastHighlight(TContrast value);
    TContrast ContrastShadow() const { return contrastShadow_; }
    void SetContrastShadow(TContrast value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor color);
    TGlowBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TGlowBorderStyle style);
    TGradientStyle GradientStyle() const { return gradientStyle_; }
    void SetGradientStyle(TGradientStyle style);
    TGradDirection GradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TGradDirection direction);
    bool ChangeDirection() const { return changeDirection_; }
    void SetChangeDirection(bool value) { changeDirection_ = value; }
    bool Down() const { return down_; }
    void SetDown(bool value);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool value) { grouped_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    int TopMargin() const { return topMargin_; }
    void SetTopMargin(int value);
    bool AllowTimer() const { return allowTimer_; }
    void SetAllowTimer(bool value) { allowTimer_ = value; }
    std::uint16_t TimerDelay() const { return timerDelay_; }
    void SetTimerDelay(std::uint16_t ms) { timerDelay_ = ms; }
    std::uint16_t TimerInterval() const { return timerInterval_; }
    void SetTimerInterval(std::uint16_t ms) { timerInterval_ = ms; }

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    platform::TFont Font() const { return font_; }
    void SetFont(const platform::TFont& font);

    TNotifyEvent OnClick;
    TNotifyEvent OnStateChange;

    TColor HighlightColor() const { return shades_.Light; }
    TColor ShadowColor() const { return shades_.Dark; }
    const TGradientTable& GradientTable() const { return gradientTable_; }
    // The repeat timer, once a press with AllowTimer on has created it.
    QTimer* RepeatTimer() const { return repeatTimer_; }
    // What the repeat timer runs at each tick.
    void RepeatTimerTick();

    // What the button last showed, prepared at the screen's resolution.
    const platform::TBitmap& FaceBitmap() const { return face_; }

    void Paint(platform::TCanvas& canvas) const;
    // The bevel and border; with shift, also moves the face by one pixel as a press or release shows it.
    void DrawFrame(platform::TCanvas& canvas, bool shift) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateBevelColors();
    void RebuildGradientIfShown();
    void Invalidate();
    void ReleaseGroup(int groupIndex);
    void DrawGradient(platform::TCanvas& canvas) const;

    TColor color_ = platform::clBtnFace;
    TContrast contrastHighlight_ = 6;
    TContrast contrastShadow_ = 5;
    int bevelWidth_ = 1;
    TColor borderColor_ = platform::clBlack;
    TGlowBorderStyle borderStyle_ = bsNormal;
    TGradientStyle gradientStyle_ = gsVertical;
    TGradDirection gradientDirection_ = gdDownRight;
    bool changeDirection_ = false;
    bool down_ = false;
    bool grouped_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    int topMargin_ = 0;
    bool allowTimer_ = false;
    std::uint16_t timerDelay_ = 400;
    std::uint16_t timerInterval_ = 100;
    std::string caption_;
    platform::TFont font_;

    TBevelShades shades_;
    TGradientTable gradientTable_{};
    bool wasDown_ = false;
    bool pressed_ = false;
    QTimer* repeatTimer_ = nullptr;

    // What the button shows; a repaint redraws it only after Invalidate, so that the face shift of a
    // press without gradient stays visible.
    platform::TBitmap face_;
    bool faceValid_ = false;
};

} // namespace controls
