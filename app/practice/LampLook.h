#pragma once

#include <array>

#include "engine/rhythm/Accents.h"
#include "platform/canvas/Color.h"

namespace controls {
class TBorderPanel;
}

namespace app {

// How a beat lamp looks lit and unlit for the accent of its beat. The unlit lamp is the panel's silver
// for every accent; lit, the accent is red, a group accent orange, a normal beat yellow, and a silent
// beat stays silver, so that it looks switched off while stopped and while running. The default
// pattern thus gives the lamps their old colours.
struct TLampLook {
    platform::TColor On;
    platform::TColor Off;
};

inline constexpr platform::TColor LampPanelColor = 0xC0C0C0;

TLampLook LampLook(rhythm::TBeatAccent accent);

// The seven lamps take the looks of the pattern's beats and a hint naming the beat's accent.
void ShowAccents(const std::array<controls::TBorderPanel*, 7>& lamps, const rhythm::TAccentPattern& pattern);

} // namespace app
