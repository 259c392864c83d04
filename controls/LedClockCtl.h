#pragma once

#include "controls/LedClockColors.h"
#include "controls/LedClockGeometry.h"
#include "controls/LedClockTime.h"
#include "controls/LedClockTypes.h"
#include "controls/NotifyEvent.h"
#include "platform/canvas/Bitmap.h"
#include "platform/canvas/Canvas.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

namespace controls {

// A clock control: the time of day or a stopwatch time as an analog face (csClassic, csMovingPoints,
// csPieSlice) or as seven-segment digits (csDigital), refreshed by its own timer, with an alarm event.
// It reads "now" only from its time source, and only on a timer tick or a change of Kind; painting
// draws the time it holds into an off-screen bitmap and puts that on the screen in one step.
class TLedClock : public QWidget {
public:
    explicit TLedClock(QWidget* parent = nullptr, TClockTimeSource now = SystemNow);
    ~TLedClock() override;

    TClockStyle Style() const { return style_; }
    void SetStyle(TClockStyle style);
    TClockKind Kind() const { return kind_; }
    void SetKind(TClockKind kind);
    bool AutoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool on);
    std::uint16_t UpdateInterval() const { return updateInterval_; }
    void SetUpdateInterval(std::uint16_t ms);
    // Changing a colour of the set recomputes the derived colours and repaints.
    TClockColors& Colors() { return colors_; }
    const TClockColors& Colors() const { return colors_; }
    void SetColors(const TClockColors& colors) { colors_.Assign(colors); }
    TClockOptions Options() const { return options_; }
    void SetOptions(TClockOptions options);
    TMarkingStyle MarkingStyle() const { return markingStyle_; }
    void SetMarkingStyle(TMarkingStyle style);
    int LEDContrast() const { return ledContrast_; }
    void SetLEDContrast(int contrast); // 0 … 9
    std::uint8_t DigitLineWidth() const { return digitLineWidth_; }
    void SetDigitLineWidth(std::uint8_t width);
    TSeparator Separator() const { return separator_; }
    void SetSeparator(TSeparator separator);
    TClockBevel BevelStyle() const { return bevelStyle_; }
    void SetBevelStyle(TClockBevel style);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width); // 1 … 10
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width); // 0 … 20
    bool AlarmActive() const { return alarmActive_; }
    void SetAlarmActive(bool on);
    TDateTime AlarmTime() const { return alarmTime_; }
    void SetAlarmTime(TDateTime t) { alarmTime_ = t; }
    const platform::TFont& Font() const { return font_; }
    void SetFont(const platform::TFont& font);

    TNotifyEvent OnTimer;
    TNotifyEvent OnAlarm;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

    // The displayed time; decoding a value that is no date shows 0:00:00.
    TDateTime Time() const { return time_; }
    TTimeOfDay TimeOfDay() const { return timeOfDay_; }
    void SetTime(TDateTime t);
    // The day whose date the date text shows.
    int CurrentDay() const { return currentDay_; }

    // The stopwatch counts only between these two calls; Start after Stop goes on from the time shown.
    // Both act only in ckStopWatch mode.
    void StartStopWatch();
    void StopStopWatch();
    bool StopWatchRunning() const { return stopWatchRunning_; }

    void UpdateLayout();
    void BuildDigitImages(int w, int h);
    void Loaded();

    // The timer's tick: what the clock does once per UpdateInterval.
    void TimerTick();
    bool TimerEnabled() const { return timer_.isActive(); }
    int TimerInterval() const { return timer_.interval(); }

    // Steps of a paint: the whole of it onto the screen canvas, or the picture alone onto any canvas.
    void Paint(platform::TCanvas& screen);
    void DrawPicture(platform::TCanvas& canvas);

    int LayoutWidth() const { return layoutWidth_; }
    int LayoutHeight() const { return layoutHeight_; }
    // m, the height of a line of text in the clock's font.
    int TextMeasure() const { return m_; }
    const TDerivedClockColors& DerivedColors() const { return derived_; }
    // The prepared image of a digit; empty while the clock has been too small to build it.
    const platform::TBitmap& DigitImage(int digit) const {
        return digitImages_.at(static_cast<std::size_t>(digit));
    }
    int DigitHeight() const { return digitHeight_; }
    const platform::TBitmap& OffscreenBitmap() const { return bitmap_; }
    const platform::TBitmap& BellIcon() const { return bell_; }
    const platform::TBitmap& StopWatchIcon() const { return stopWatch_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool IsAnalog() const { return style_ != TClockStyle::csDigital; }
    void ColorsChanged();
    void SetTimerEnabled(bool on);
    void RebuildDigitsIfShown();
    void MeasureText();
    bool AlarmDue(TDateTime now) const;

    TRect DrawBevel(platform::TCanvas& canvas, TRect R);
    void DrawDate(platform::TCanvas& canvas, int faceLeft, int Fw, int top);
    void DrawClassic(platform::TCanvas& canvas, const TClockFace& face);
    void DrawMovingPoints(platform::TCanvas& canvas, const TClockFace& face);
    void DrawPieSlice(platform::TCanvas& canvas, const TClockFace& face);
    void DrawDigital(platform::TCanvas& canvas, const TRect& R, const TClockFace& face);
    void DrawSeparator(platform::TCanvas& canvas, int x, const TDigitalCells& cells, int Fw);
    void DrawIcons(platform::TCanvas& canvas, const TRect& R, const TClockFace& face,
                   const TDigitalCells& cells);

    TClockTimeSource now_;

    TClockStyle style_ = TClockStyle::csClassic;
    TClockKind kind_ = TClockKind::ckRealTime;
    bool autoUpdate_ = false;
    std::uint16_t updateInterval_ = 1000;
    TClockColors colors_;
    TClockOptions options_{TClockOption::coDrawDigitShapes, TClockOption::coShowAlarm,
                           TClockOption::coShowKind, TClockOption::coShowSeconds, TClockOption::coShowTicks};
    TMarkingStyle markingStyle_ = TMarkingStyle::msQuarters;
    int ledContrast_ = 6;
    std::uint8_t digitLineWidth_ = 3;
    TSeparator separator_ = TSeparator::dsDoublePoint;
    TClockBevel bevelStyle_ = TClockBevel::cbNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 1;
    bool alarmActive_ = false;
    TDateTime alarmTime_ = 0;
    platform::TFont font_;

    TDateTime time_ = 0;
    TTimeOfDay timeOfDay_;
    int currentDay_ = 0;
    TDateTime stopWatchStart_ = 0;
    bool stopWatchRunning_ = false;

    TDerivedClockColors derived_;
    platform::TBitmap bitmap_;
    std::uint16_t layoutWidth_ = 0;
    std::uint16_t layoutHeight_ = 0;
    int paintedWidth_ = -1;
    int paintedHeight_ = -1;
    int m_ = 0;
    platform::TBitmap bell_;
    platform::TBitmap stopWatch_;
    std::array<platform::TBitmap, 10> digitImages_;
    std::uint16_t digitHeight_ = 0;
    QTimer timer_;
};

} // namespace controls
