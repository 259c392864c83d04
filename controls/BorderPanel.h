#pragma once

#include "controls/BorderShading.h"
#include "controls/NotifyEvent.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/KeptFaces.h"

#include <QWidget>
#include <string>

namespace controls {

// A container panel with its own shaded bevel; it can also act as a push button (MButton) or a signal
// lamp (MLed). Children laid out in it keep BorderWidthNew away from its edge once that is assigned.
class TBorderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TBorderPanel(QWidget* owner = nullptr);

    TComponentMode Mode() const { return mode_; }
    void SetMode(TComponentMode mode);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    platform::TFont Font() const { return font_; }
    void SetFont(const platform::TFont& font);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    TColor LEDOnColor() const { return ledOnColor_; }
    void SetLEDOnColor(TColor c) { ledOnColor_ = c; }
    TColor LEDOffColor() const { return ledOffColor_; }
    void SetLEDOffColor(TColor c) { ledOffColor_ = c; }
    bool LEDstatus() const { return ledStatus_; }
    void SetLEDstatus(bool on);

    TColor ColBorderFrame() const { return colBorderFrame_; }
    void SetColBorderFrame(TColor c);
    TColor ColInnerFrame() const { return colInnerFrame_; }
    void SetColInnerFrame(TColor c);
    TColor ColHighlight() const { return colHighlight_; }
    void SetColHighlight(TColor c) { colHighlight_ = c; }
    TColor ColFontHighlight() const { return colFontHighlight_; }
    void SetColFontHighlight(TColor c) { colFontHighlight_ = c; }

    int BorderWidthNew() const { return borderWidth_; }
    void SetBorderWidthNew(int value);
    bool BorderFrameShow() const { return borderFrameShow_; }
    void SetBorderFrameShow(bool show);
    bool BorderInnerFrameShow() const { return borderInnerFrameShow_; }
    void SetBorderInnerFrameShow(bool show);
    int BorderDark() const { return borderDark_; }
    // Negative values are refused: they would turn the darkening step into a huge unsigned divisor.
    void SetBorderDark(int value);
    // Kept for the form descriptions that set it; the lightening step stays 3.
    int BorderLight() const { return borderLight_; }
    void SetBorderLight(int value);
    TBorderDirection BorderDirection() const { return borderDirection_; }
    void SetBorderDirection(TBorderDirection direction);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;

    bool MouseInside() const { return mouseInside_; }
    // Escape without modifiers clicks the panel (showing the highlight in MButton mode); true when the
    // key was handled.
    bool DialogKey(int key, Qt::KeyboardModifiers modifiers);
    bool CanFocus() const;
    void Click();

    TBorderLook Look() const;
    void Paint(platform::TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Every change of the face other than its colour goes through these: the kept faces are dropped.
    void Invalidate();
    void RepaintNow();

    platform::TKeptFaces faces_{4};
    TComponentMode mode_ = MPanel;
    TColor color_ = platform::clBtnFace;
    platform::TFont font_;
    std::string caption_;
    TColor ledOnColor_ = platform::clBtnFace;
    TColor ledOffColor_ = platform::clBlack;
    bool ledStatus_ = true;
    TColor colBorderFrame_ = platform::clBlack;
    TColor colInnerFrame_ = platform::clBlack;
    TColor colHighlight_ = platform::clBlack;
    TColor colFontHighlight_ = platform::clBlack;
    int borderWidth_ = 6;
    bool borderFrameShow_ = false;
    bool borderInnerFrameShow_ = false;
    int borderDark_ = 9;
    int borderLight_ = 9;
    TBorderDirection borderDirection_ = bdUp;

    TColor colorAtPress_ = platform::clBtnFace;
    TColor colorAtEntry_ = platform::clBtnFace;
    TColor savedFontColor_ = platform::clWindowText;
    bool mouseInside_ = false;
    bool clickPending_ = false;
};

} // namespace controls
