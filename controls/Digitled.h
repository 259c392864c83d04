#pragma once

#include "controls/DigitGeometry.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/KeptFaces.h"

#include <QWidget>
#include <string>

namespace controls {

using platform::TColor;

// One character as lit and unlit bars of a seven-segment display with decimal point and four diagonals,
// on a 9 × 9 grid that scales with the control. It paints no background of its own.
class TDigitLed : public QWidget {
    Q_OBJECT
public:
    // The size a new display gets before its owner sets its bounds.
    static constexpr int DefaultWidth = 105;
    static constexpr int DefaultHeight = 105 + 5;

    explicit TDigitLed(QWidget* owner = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor OnColor() const { return onColor_; }
    void SetOnColor(TColor color);
    TColor OffColor() const { return offColor_; }
    void SetOffColor(TColor color);
    TBarSet Segments() const { return state_.Segments; }
    void SetSegments(TBarSet segments);
    TLedStyles LedStyle() const { return ledStyle_; }
    void SetLedStyle(TLedStyles style);
    std::string Character() const { return state_.Character; }
    void SetCharacter(const std::string& text);
    std::string Version() const { return "2.04"; }
    // The version is the control's own; an assignment leaves it.
    void SetVersion(const std::string& /*version*/) {}

    void Paint(platform::TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A change of colour: the kept faces are dropped.
    void Invalidate();

    platform::TKeptFaces faces_{12};
    TColor color_ = platform::clBtnFace;
    TColor onColor_ = platform::clGreen;
    TColor offColor_ = platform::clBtnFace;
    TLedStyles ledStyle_ = lsElevenBars;
    TDigitState state_;
};

} // namespace controls
