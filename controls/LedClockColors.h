#pragma once

#include "platform/canvas/Color.h"

#include <functional>

namespace controls {

using platform::TColor;

// For each RGB channel (system colours resolved first): c1 + Round((c2 − c1) / 9 × k), k from 0 (c1) to
// 9 (c2).
TColor BlendColor(TColor c1, TColor c2, int k);

// The clock's five colours. The owner hears of every change through OnChange, so that it can recompute
// what it derives from them and repaint.
class TClockColors {
public:
    TClockColors() = default;
    // A copy takes the colours only; the owner stays with the original.
    TClockColors(const TClockColors& other);
    TClockColors& operator=(const TClockColors& other);

    TColor Background() const { return background_; }
    TColor Border() const { return border_; }
    TColor Date() const { return date_; }
    TColor Hands() const { return hands_; }
    TColor Numbers() const { return numbers_; }

    void SetBackground(TColor c) { Set(background_, c); }
    void SetBorder(TColor c) { Set(border_, c); }
    void SetDate(TColor c) { Set(date_, c); }
    void SetHands(TColor c) { Set(hands_, c); }
    void SetNumbers(TColor c) { Set(numbers_, c); }

    // Copies all five colours, then tells the owner once.
    void Assign(const TClockColors& other);

    std::function<void()> OnChange;

private:
    void Set(TColor& field, TColor c);
    void Changed() const;

    TColor background_ = 0x333333;
    TColor border_ = platform::clBtnFace;
    TColor date_ = 0xFFFFFF;
    TColor hands_ = 0x800000;
    TColor numbers_ = 0xFF0000;
};

// What the clock draws with besides its five colours.
struct TDerivedClockColors {
    TColor UnlitSegment = 0; // digit bars that are off
    TColor Tick = 0;         // the csClassic ticks: darker on a light face, lighter on a dark one
    TColor Outline = 0;      // outlines of digit cells, bars and separators with coDrawDigitShapes
};
TDerivedClockColors DeriveClockColors(const TClockColors& colors, int ledContrast);

// The marker and slice colour: the hand colour, or with fading a blend toward the face that is faint
// early in the hour and reaches the full hand colour at minute 59.
TColor MarkerColor(const TClockColors& colors, bool fading, int minute);

} // namespace controls
