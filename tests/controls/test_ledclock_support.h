#pragma once

#include "controls/LedClockCtl.h"
#include "controls/LedClockTime.h"
#include "platform/canvas/RecordingCanvas.h"

#include <memory>

// A clock whose "now" the test sets (the test program's main provides the application object).
class LedClockTest {
public:
    static controls::TDateTime Today(int hour, int minute, int second) {
        return controls::EncodeDateTime(2026, 12, 15, hour, minute, second);
    }

protected:
    // A clock of w × h at the given time; the remaining settings are the constructor's.
    std::unique_ptr<controls::TLedClock> MakeClock(int w, int h) {
        auto clock = std::make_unique<controls::TLedClock>(nullptr, [this] { return now; });
        clock->resize(w, h);
        return clock;
    }

    // The colours the main window gives its clock.
    static void UseMainWindowColours(controls::TLedClock& clock) {
        controls::TClockColors colors;
        colors.SetBackground(platform::clBtnFace);
        colors.SetBorder(0xC0C0C0);
        colors.SetHands(platform::cl3DDkShadow);
        colors.SetNumbers(0x800080);
        clock.SetColors(colors);
    }

    // The main window's 65 × 65 clock in a style, at a time of today.
    std::unique_ptr<controls::TLedClock> MakeFaceAt(controls::TClockStyle style, int hour, int minute,
                                                    int second) {
        now = Today(hour, minute, second);
        auto clock = MakeClock(65, 65);
        clock->SetStyle(style);
        return clock;
    }

    // The picture the clock paints into its off-screen bitmap, as drawing calls.
    platform::TRecordingCanvas Record(controls::TLedClock& clock) {
        platform::TRecordingCanvas screen;
        clock.Paint(screen);
        platform::TRecordingCanvas picture;
        clock.DrawPicture(picture);
        return picture;
    }

    controls::TDateTime now = Today(3, 30, 15);
};
