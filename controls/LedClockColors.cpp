/*
 * Mixes colours channel by channel and holds the clock's colour set, which reports changes to its
 * owner. From that set it computes the tones for unlit bars, ticks and outlines, and the fading
 * marker colour. The derived colours are plain results that don't follow the set, so the owner
 * must compute them again after a change.
 */
#include "LedClockColors.h"

#include "controls/ColorConv.h"
#include "controls/LedClockGeometry.h"
#include "controls/StoreIfChanged.h"

namespace controls {

using namespace platform;

TColor BlendColor(TColor c1, TColor c2, int k) {
    const TColor a = ColorToRGB(c1);
    const TColor b = ColorToRGB(c2);
    // The difference may be negative: from 255 to 51 with k = 6 the step is -136, which gives 119.
    auto channel = [k](int x, int y) { return x + RoundHalfEven((y - x) / 9.0 * k); };
    return RGBColor(channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)),
                    channel(BlueOf(a), BlueOf(b)));
}

TClockColors::TClockColors(const TClockColors& other)
    : background_(other.background_), border_(other.border_), date_(other.date_), hands_(other.hands_),
      numbers_(other.numbers_) {}

TClockColors& TClockColors::operator=(const TClockColors& other) {
    Assign(other);
    return *this;
}

void TClockColors::Assign(const TClockColors& other) {
    background_ = other.background_;
    border_ = other.border_;
    date_ = other.date_;
    hands_ = other.hands_;
    numbers_ = other.numbers_;
    Changed();
}

void TClockColors::Set(TColor& field, TColor c) {
    if (StoreIfChanged(field, c))
        Changed();
}

void TClockColors::Changed() const {
    if (OnChange)
        OnChange();
}

TDerivedClockColors DeriveClockColors(const TClockColors& colors, int ledContrast) {
    TDerivedClockColors derived;
    // Contrast 0 gives unlit bars the colour of lit ones; 9 makes them vanish into the background.
    derived.UnlitSegment = BlendColor(colors.Numbers(), colors.Background(), ledContrast);
    derived.Tick = ColorLightness(colors.Background()) > 0.3 ? BlendColor(colors.Background(), clBlack, 5)
                                                             : BlendColor(colors.Background(), clWhite, 5);
    derived.Outline = BlendColor(colors.Background(), clBlack, 3);
    return derived;
}

TColor MarkerColor(const TClockColors& colors, bool fading, int minute) {
    // Minute 0 needs this exit: FadeStep(0) is 7, the faintest blend, while the full hour shows
    // the full colour.
    if (!fading || minute <= 0)
        return colors.Hands();
    return BlendColor(colors.Hands(), colors.Background(), FadeStep(minute));
}

} // namespace controls
