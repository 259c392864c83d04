/*
 * Gives the beat lamps their colours and hints from the accent pattern. LampLook picks the colours
 * and AccentName the German word, and ShowAccents applies both to the lamps, where index 0 stands
 * for beat 1.
 */
#include "LampLook.h"

#include <string>

#include "controls/BorderPanel.h"

namespace app {

namespace {

const char* AccentName(rhythm::TBeatAccent accent) {
    switch (accent) {
    case rhythm::TBeatAccent::Accent:
        return "Akzent";
    case rhythm::TBeatAccent::Group:
        return "Gruppen-Akzent";
    case rhythm::TBeatAccent::Normal:
        return "normal";
    case rhythm::TBeatAccent::Silent:
        return "stumm";
    }
    return "";
}

} // namespace

TLampLook LampLook(rhythm::TBeatAccent accent) {
    switch (accent) {
    case rhythm::TBeatAccent::Accent:
        // The lowest byte of a colour is red, then green, then blue: 0x0000FF is pure red, and
        // 0x0080FF adds half green to make orange.
        return {0x0000FF, LampPanelColor};
    case rhythm::TBeatAccent::Group:
        return {0x0080FF, LampPanelColor};
    case rhythm::TBeatAccent::Normal:
        return {0x00FFFF, LampPanelColor};
    case rhythm::TBeatAccent::Silent:
        break;
    }
    return {LampPanelColor, LampPanelColor};
}

void ShowAccents(const std::array<controls::TBorderPanel*, 7>& lamps, const rhythm::TAccentPattern& pattern) {
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        controls::TBorderPanel* lamp = lamps[i];
        // A missing lamp is passed over without shifting the others, so index and beat still
        // match.
        if (!lamp)
            continue;
        const TLampLook look = LampLook(pattern[i]);
        lamp->SetLEDOnColor(look.On);
        lamp->SetLEDOffColor(look.Off);
        lamp->setToolTip(
            QString::fromUtf8("Schlag %1: %2 (ein Klick wechselt: Akzent, Gruppen-Akzent, normal, stumm)")
                .arg(i + 1)
                .arg(QString::fromUtf8(AccentName(pattern[i]))));
        lamp->update();
    }
}

} // namespace app
