/*
 * Runs a clock widget: a timer tick reads the time source, SetTime stores and decodes the value,
 * and a later paint draws it. Setters store a value and then do what it calls for: a repaint, new
 * digit images or a whole new layout. The digit images are prepared ahead of painting, so whatever
 * goes into them (colours, bevel, border, line width, size, pixel ratio) has to trigger a rebuild.
 * One timer serves both real time and stopwatch, and TimerTick decides whether a tick counts. A
 * paint fills the off-screen bitmap from back to front, then copies it to the screen.
 */
#include "LedClockCtl.h"

#include "controls/StoreIfChanged.h"
#include "platform/Resources.h"
#include "platform/canvas/QtCanvas.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

namespace controls {

using namespace platform;

namespace {

// A picture from the program's resources; an empty bitmap when there is none. Its background colour (the
// bottom-left pixel) is left out when it is drawn.
TBitmap LoadIconResource(const std::string& name) {
    TBitmap bitmap;
    if (const auto bytes = LoadResource(name)) {
        const QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()));
        // Bytes that Qt can't decode give a null image. The bitmap then stays empty, which
        // DrawIcons and the layout test for.
        if (!image.isNull())
            bitmap.Assign(image);
    }
    bitmap.Transparent = true;
    return bitmap;
}

void PenAndBrush(TCanvas& canvas, TColor color) {
    canvas.Pen.Color = color;
    canvas.Brush.Color = color;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void DrawLine(TCanvas& canvas, const TLine& line) {
    canvas.MoveTo(line.From.X, line.From.Y);
    canvas.LineTo(line.To.X, line.To.Y);
}

void DrawPie(TCanvas& canvas, const TRect& box, TPoint from, TPoint to) {
    canvas.Pie(box.Left, box.Top, box.Right, box.Bottom, from.X, from.Y, to.X, to.Y);
}

qint64 MillisecondOfDay(TDateTime t) {
    // Whole milliseconds keep floating-point noise out of the alarm comparison; noon, 0.5, becomes
    // 43200000. The absolute value drops a sign the fraction may carry.
    return std::llround(std::fabs(TimeOfDayPart(t)) * 86400000.0);
}

} // namespace

TLedClock::TLedClock(QWidget* parent, TClockTimeSource now) : QWidget(parent), now_(std::move(now)) {
    // The whole client area is painted from the off-screen bitmap, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    bell_ = LoadIconResource("BELL");
    stopWatch_ = LoadIconResource("STOPWATCH");
    // From here on a change to the set reaches ColorsChanged; the first derived colours are
    // computed directly, as nothing has changed yet.
    colors_.OnChange = [this] { ColorsChanged(); };
    derived_ = DeriveClockColors(colors_, ledContrast_);
    resize(80, 80);
    SetTime(now_());
    currentDay_ = static_cast<int>(DatePart(time_));
    timer_.setInterval(updateInterval_);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
    // The text height must be known before the layout, which takes the date line's room from it.
    // The timer isn't started here, because autoUpdate_ begins as false.
    MeasureText();
    UpdateLayout();
}

TLedClock::~TLedClock() = default;

void TLedClock::SetStyle(TClockStyle style) {
    if (!StoreIfChanged(style_, style))
        return;
    // Analog and digital styles use different layout sizes, and the digit images are built only
    // for the digital style.
    UpdateLayout();
}

void TLedClock::SetKind(TClockKind kind) {
    if (!StoreIfChanged(kind_, kind))
        return;
    if (kind_ == TClockKind::ckStopWatch) {
        stopWatchRunning_ = false;
        stopWatchStart_ = now_();
        // The stopwatch starts at zero and stands still until StartStopWatch, which counts on from
        // time_.
        SetTime(0);
    } else {
        SetTimerEnabled(autoUpdate_ && isEnabled());
        // Shows the current time at once instead of leaving the stopwatch value up until the next
        // tick.
        SetTime(now_());
    }
    // SetTime returns early when the value is unchanged, but the stopwatch icon still has to
    // appear or go.
    update();
}

void TLedClock::SetTimerEnabled(bool on) {
    // Starting a running timer again would shift its phase.
    if (!on)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

void TLedClock::SetAutoUpdate(bool on) {
    // In stopwatch mode the call is ignored, so autoUpdate_ keeps the value that SetKind uses on
    // the way back to real time.
    if (kind_ != TClockKind::ckRealTime)
        return;
    autoUpdate_ = on;
    SetTimerEnabled(on && isEnabled());
}

void TLedClock::SetUpdateInterval(std::uint16_t ms) {
    // Shorter intervals would only load the event loop; a clock shows seconds at most.
    if (ms <= 15 || !StoreIfChanged(updateInterval_, ms))
        return;
    timer_.setInterval(ms);
    update();
}

void TLedClock::SetOptions(TClockOptions options) {
    if (!StoreIfChanged(options_, options))
        return;
    // The date, alarm and kind options change the room left for the digits, and coDrawDigitShapes
    // is painted into the digit images, so a repaint alone wouldn't do.
    UpdateLayout();
}

void TLedClock::SetMarkingStyle(TMarkingStyle style) {
    if (!StoreIfChanged(markingStyle_, style))
        return;
    update();
}

void TLedClock::SetLEDContrast(int contrast) {
    // Values outside BlendColor's range of k are ignored, not clamped.
    if (contrast < 0 || contrast > 9 || !StoreIfChanged(ledContrast_, contrast))
        return;
    // This comes before the rebuild, because the images are painted with the derived unlit colour.
    derived_ = DeriveClockColors(colors_, ledContrast_);
    RebuildDigitsIfShown();
    update();
}

void TLedClock::SetDigitLineWidth(std::uint8_t width) {
    if (width == 0 || !StoreIfChanged(digitLineWidth_, width))
        return;
    RebuildDigitsIfShown();
    update();
}

void TLedClock::SetSeparator(TSeparator separator) {
    if (!StoreIfChanged(separator_, separator))
        return;
    // Separators are drawn afresh in each paint and are no part of the digit images, so a repaint
    // is enough.
    update();
}

void TLedClock::SetBevelStyle(TClockBevel style) {
    if (!StoreIfChanged(bevelStyle_, style))
        return;
    // The bevel narrows the digit images in DigitShape but doesn't enter the layout size, so the
    // images are rebuilt and the layout stays.
    RebuildDigitsIfShown();
    update();
}

void TLedClock::SetBevelWidth(int width) {
    if (width < 1 || width > 10 || !StoreIfChanged(bevelWidth_, width))
        return;
    RebuildDigitsIfShown();
    update();
}

void TLedClock::SetBorderWidth(int width) {
    if (width < 0 || width > 20 || !StoreIfChanged(borderWidth_, width))
        return;
    // Only the digital layout subtracts the border width; the analog faces don't use it.
    if (style_ == TClockStyle::csDigital)
        UpdateLayout();
    update();
}

void TLedClock::SetAlarmActive(bool on) {
    if (!StoreIfChanged(alarmActive_, on))
        return;
    // No new layout is needed: the icon strip is reserved by option, whether or not the alarm is
    // on, so the digits don't move.
    update();
}

void TLedClock::SetFont(const TFont& font) {
    if (!StoreIfChanged(font_, font))
        return;
    // The date line and the digit area depend on the line height.
    MeasureText();
    UpdateLayout();
}

// The date text isn't affected by this call: currentDay_ follows the time source, in the
// constructor and in TimerTick.
void TLedClock::SetTime(TDateTime t) {
    if (t == time_)
        return;
    time_ = t;
    timeOfDay_ = DecodeTimeOfDay(t).value_or(TTimeOfDay{});
    update();
}

void TLedClock::StartStopWatch() {
    if (kind_ != TClockKind::ckStopWatch || stopWatchRunning_)
        return;
    // Sets the start back by the time already shown. With 0:00:30 on display at 10:00:00 it
    // becomes 9:59:30, so the next tick goes on from 30 seconds.
    stopWatchStart_ = now_() - time_;
    stopWatchRunning_ = true;
    SetTimerEnabled(isEnabled());
}

void TLedClock::StopStopWatch() {
    if (kind_ != TClockKind::ckStopWatch || !stopWatchRunning_)
        return;
    // Adds the time since the last tick, which would otherwise be lost. The timer itself may run
    // on; TimerTick drops its ticks while the flag is false.
    SetTime(now_() - stopWatchStart_);
    stopWatchRunning_ = false;
}

void TLedClock::MeasureText() {
    // The sample has a capital and a descender, so the height covers both whatever text is drawn
    // later.
    m_ = MeasureTextHeight(font_, "Mp");
}

// Sets the area the face or digits may use, then sizes the off-screen bitmap to the whole widget.
// In digital style the area is smaller than the widget by the border, the icon strip and the date
// line. Both branches clamp to 0 … 65535, so the narrowing casts lose nothing.
void TLedClock::UpdateLayout() {
    if (style_ == TClockStyle::csDigital) {
        const TLayoutSize size =
            DigitalLayoutSize(width(), height(), options_, !bell_.Empty(), bell_.Width(), borderWidth_, m_);
        layoutWidth_ = static_cast<std::uint16_t>(size.Width);
        layoutHeight_ = static_cast<std::uint16_t>(size.Height);
        BuildDigitImages(layoutWidth_, layoutHeight_);
    } else {
        layoutWidth_ = static_cast<std::uint16_t>(std::clamp(width(), 0, 0xFFFF));
        layoutHeight_ = static_cast<std::uint16_t>(std::clamp(height(), 0, 0xFFFF));
    }
    bitmap_.SetSize(width(), height());
    update();
}

// Analog styles skip this; UpdateLayout builds the images when the style becomes digital.
void TLedClock::RebuildDigitsIfShown() {
    if (style_ == TClockStyle::csDigital)
        BuildDigitImages(layoutWidth_, layoutHeight_);
}

// Paints the ten digits once so that a paint only has to copy them. It reads derived_, colors_ and
// the pixel ratio of bitmap_, which must be up to date before the call.
void TLedClock::BuildDigitImages(int w, int h) {
    MeasureText();
    const auto shape = DigitShape(w, h, bevelStyle_, bevelWidth_, borderWidth_, digitLineWidth_);
    // Without room for a shape, the images and digitHeight_ keep their previous values;
    // DrawDigital skips images that were never built.
    if (!shape)
        return;
    digitHeight_ = static_cast<std::uint16_t>(shape->Height);
    // This pen edges each bar as well as the cell. In the background colour it leaves a thin gap
    // between neighbouring bars.
    const TColor pen =
        options_.Contains(TClockOption::coDrawDigitShapes) ? derived_.Outline : colors_.Background();
    for (int digit = 0; digit <= 9; ++digit) {
        TBitmap& image = digitImages_[static_cast<std::size_t>(digit)];
        image = TBitmap(shape->Width, shape->Height, bitmap_.PixelRatio());
        TCanvas& canvas = image.Canvas();
        canvas.Pen.Width = 1;
        PenAndBrush(canvas, colors_.Background());
        canvas.Pen.Color = pen;
        canvas.Rectangle(0, 0, shape->Width, shape->Height);
        for (int bar = 0; bar < BarCount; ++bar) {
            // The bar index has to mean the same bar in BarLit and in shape->Bars.
            canvas.Brush.Color = BarLit(digit, bar) ? colors_.Numbers() : derived_.UnlitSegment;
            canvas.Polygon(shape->Bars[static_cast<std::size_t>(bar)]);
        }
    }
}

void TLedClock::Loaded() {
    // BuildDigitImages measures as well, but only after the layout size has been computed from m_.
    MeasureText();
    UpdateLayout();
}

void TLedClock::ColorsChanged() {
    // The derived colours come first, since the rebuilt images use them.
    derived_ = DeriveClockColors(colors_, ledContrast_);
    RebuildDigitsIfShown();
    update();
}

bool TLedClock::AlarmDue(TDateTime now) const {
    // The alarm is a time of day on one date, so both parts are compared with "now"; in real-time mode
    // the displayed time is "now", and in stopwatch mode an elapsed time is no time of day.
    return MillisecondOfDay(now) >= MillisecondOfDay(alarmTime_) && DatePart(alarmTime_) == DatePart(now);
}

void TLedClock::TimerTick() {
    const bool realTime = kind_ == TClockKind::ckRealTime && autoUpdate_;
    const bool stopWatch = kind_ == TClockKind::ckStopWatch && stopWatchRunning_;
    // The timer can be running while neither mode wants it, for example after StopStopWatch or
    // when the widget is enabled again.
    if (!realTime && !stopWatch)
        return;
    // Read once, so that the display, the date and the alarm all judge the same moment.
    const TDateTime now = now_();
    SetTime(stopWatch ? now - stopWatchStart_ : now);
    // Called after SetTime, so the handler sees the new time. It may also switch the alarm off
    // before the check below.
    if (OnTimer)
        OnTimer(this);
    // The day comes from "now" and not from time_, which in stopwatch mode is only an elapsed
    // time.
    if (DatePart(now) != currentDay_)
        currentDay_ = static_cast<int>(DatePart(now));
    if (alarmActive_ && OnAlarm && AlarmDue(now))
        OnAlarm(this);
}

void TLedClock::Paint(TCanvas& screen) {
    // Size changes are noticed here. The painted size starts at -1, so the first paint always lays
    // out, and it's stored before UpdateLayout, so the further paint that UpdateLayout requests
    // finds nothing changed.
    if (width() != paintedWidth_ || height() != paintedHeight_) {
        paintedWidth_ = width();
        paintedHeight_ = height();
        UpdateLayout();
    }
    // The face and the digit images are drawn at the screen's resolution, so a scaled screen shows
    // them sharp rather than enlarged.
    if (screen.PixelRatio() != bitmap_.PixelRatio()) {
        // Set before the rebuild, which creates the digit images at the ratio of bitmap_.
        bitmap_.SetPixelRatio(screen.PixelRatio());
        RebuildDigitsIfShown();
    }
    if (bitmap_.Empty() || layoutWidth_ == 0 || layoutHeight_ == 0)
        return;
    DrawPicture(bitmap_.Canvas());
    screen.Draw(0, 0, bitmap_);
}

void TLedClock::DrawPicture(TCanvas& canvas) {
    canvas.Font = font_;
    // The border colour covers everything first; bevel, face and digits are then painted over it,
    // and what stays uncovered is the border.
    PenAndBrush(canvas, colors_.Border());
    canvas.Rectangle(0, 0, width(), height());
    TRect R{0, 0, width(), height()};
    if (bevelStyle_ != TClockBevel::cbNone)
        R = DrawBevel(canvas, R);

    const TClockFace face = FaceGeometry(R, layoutWidth_, layoutHeight_);
    if (IsAnalog()) {
        // DrawMovingPoints relies on the pen colour set here for its inner disc.
        PenAndBrush(canvas, colors_.Background());
        canvas.Ellipse(face.F.Left, face.F.Top, face.F.Right - 1, face.F.Bottom - 1);
    }
    switch (style_) {
    case TClockStyle::csClassic:
        DrawClassic(canvas, face);
        break;
    case TClockStyle::csMovingPoints:
        DrawMovingPoints(canvas, face);
        break;
    case TClockStyle::csPieSlice:
        DrawPieSlice(canvas, face);
        break;
    case TClockStyle::csDigital:
        DrawDigital(canvas, R, face);
        break;
    }
}

// Returns the rectangle left inside the bevel. The digital bevel is built from one-pixel lines,
// one pair for each pixel of width, while the analog one is two arcs drawn with a pen of the full
// width.
TRect TLedClock::DrawBevel(TCanvas& canvas, TRect R) {
    const TBevelPair colors = ClockBevelColors(bevelStyle_);
    if (style_ == TClockStyle::csDigital) {
        canvas.Pen.Width = 1;
        auto polyline = [&canvas](const std::array<TPoint, 3>& p) {
            canvas.MoveTo(p[0].X, p[0].Y);
            canvas.LineTo(p[1].X, p[1].Y);
            canvas.LineTo(p[2].X, p[2].Y);
        };
        canvas.Pen.Color = colors.First;
        for (int i = 1; i <= bevelWidth_; ++i)
            polyline(DigitalBevelFirstLine(R, i));
        canvas.Pen.Color = colors.Second;
        for (int i = 1; i <= bevelWidth_; ++i)
            polyline(DigitalBevelSecondLine(R, i));
        return DigitalBevelInner(R, bevelWidth_);
    }
    const TAnalogBevel bevel = AnalogBevel(R, bevelWidth_);
    const TRect& b = bevel.Box;
    canvas.Pen.Width = bevelWidth_;
    canvas.Pen.Color = colors.First;
    canvas.Arc(b.Left, b.Top, b.Right, b.Bottom, bevel.UpperRight.X, bevel.UpperRight.Y, bevel.LowerLeft.X,
               bevel.LowerLeft.Y);
    canvas.Pen.Color = colors.Second;
    // The same two points in reverse order give the other half of the ellipse.
    canvas.Arc(b.Left, b.Top, b.Right, b.Bottom, bevel.LowerLeft.X, bevel.LowerLeft.Y, bevel.UpperRight.X,
               bevel.UpperRight.Y);
    return bevel.Inner;
}

void TLedClock::DrawDate(TCanvas& canvas, int faceLeft, int Fw, int top) {
    // A clear brush keeps the text from filling a box over the face. It stays set afterwards, so
    // filled shapes need PenAndBrush again.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = colors_.Date();
    const std::string text = ShortDateText(currentDay_);
    canvas.TextOut(DateTextLeft(faceLeft, Fw, canvas.TextWidth(text)), top, text);
}

void TLedClock::DrawClassic(TCanvas& canvas, const TClockFace& face) {
    if (options_.Contains(TClockOption::coShowDate))
        DrawDate(canvas, face.F.Left, face.Fw, AnalogDateTop(face, m_));
    if (options_.Contains(TClockOption::coShowTicks)) {
        canvas.Pen.Color = derived_.Tick;
        canvas.Pen.Width = 1;
        for (int k = 1; k <= 12; ++k)
            DrawLine(canvas, ClassicTick(face, k));
    }
    if (markingStyle_ != TMarkingStyle::msNone) {
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font.Color = colors_.Numbers();
        for (int k = 1; k <= 12; ++k) {
            if (!NumberShown(markingStyle_, k))
                continue;
            const std::string text = std::to_string(k);
            // The width is measured for each number, because 10 to 12 are wider than the rest.
            const TPoint at = ClassicNumberPlace(face, k, canvas.TextWidth(text), m_);
            canvas.TextOut(at.X, at.Y, text);
        }
    }
    // Brings back a solid brush after the text above, or the hub could be left unfilled.
    PenAndBrush(canvas, colors_.Border());
    canvas.Ellipse(ClassicHub(face));

    canvas.Pen.Color = colors_.Hands();
    // The hands are drawn from thick to thin, so a thinner one stays visible where they overlap.
    canvas.Pen.Width = 4;
    DrawLine(canvas, HourHand(face, timeOfDay_.Hour, timeOfDay_.Minute));
    canvas.Pen.Width = 2;
    DrawLine(canvas, MinuteHand(face, timeOfDay_.Minute));
    if (options_.Contains(TClockOption::coShowSeconds)) {
        canvas.Pen.Color = colors_.Numbers();
        canvas.Pen.Width = 1;
        DrawLine(canvas, SecondsHand(face, timeOfDay_.Second));
    }
}

void TLedClock::DrawMovingPoints(TCanvas& canvas, const TClockFace& face) {
    const TMovingPointsPicture p =
        MovingPointsGeometry(face, timeOfDay_.Hour, timeOfDay_.Minute, timeOfDay_.Second);
    // The pen keeps the face colour, so the disc has no visible outline.
    canvas.Brush.Color = colors_.Border();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Ellipse(p.InnerDisc);

    PenAndBrush(canvas,
                MarkerColor(colors_, options_.Contains(TClockOption::coFadingColor), timeOfDay_.Minute));
    DrawPie(canvas, p.MarkerBox, p.MarkerFrom, p.MarkerTo);
    if (options_.Contains(TClockOption::coShowSeconds)) {
        PenAndBrush(canvas, colors_.Numbers());
        canvas.Ellipse(p.SecondsDot);
    }
    if (options_.Contains(TClockOption::coShowDate))
        DrawDate(canvas, face.F.Left, face.Fw, AnalogDateTop(face, m_));
}

void TLedClock::DrawPieSlice(TCanvas& canvas, const TClockFace& face) {
    const TPieSlicePicture p = PieSliceGeometry(face, timeOfDay_.Hour, timeOfDay_.Minute, timeOfDay_.Second);
    PenAndBrush(canvas,
                MarkerColor(colors_, options_.Contains(TClockOption::coFadingColor), timeOfDay_.Minute));
    DrawPie(canvas, p.SliceBox, p.SliceFrom, p.SliceTo);
    PenAndBrush(canvas, colors_.Border());
    // Painted over the slice to hide its tip, so only the part outside this disc shows. The
    // seconds dot runs on the disc's edge and has to come after it.
    canvas.Ellipse(p.CentreDisc);
    if (options_.Contains(TClockOption::coShowSeconds)) {
        PenAndBrush(canvas, colors_.Numbers());
        canvas.Ellipse(p.SecondsDot);
    }
    if (options_.Contains(TClockOption::coShowDate))
        DrawDate(canvas, face.F.Left, face.Fw, AnalogDateTop(face, m_));
}

void TLedClock::DrawDigital(TCanvas& canvas, const TRect& R, const TClockFace& face) {
    PenAndBrush(canvas, colors_.Background());
    canvas.Rectangle(R);
    const TDigitalCells cells = DigitalCells(face, borderWidth_);
    const std::string text = FormatClockTime(timeOfDay_);
    // DrawSeparator sets only the pen and fills its shapes with this brush.
    PenAndBrush(canvas, colors_.Numbers());
    int x = cells.Left;
    for (const char ch : text) {
        // Whatever isn't a digit is drawn as the chosen separator; both kinds take one cell.
        if (ch >= '0' && ch <= '9') {
            const TBitmap& image = digitImages_[static_cast<std::size_t>(ch - '0')];
            if (!image.Empty())
                canvas.Draw(x, cells.Top, image);
        } else {
            DrawSeparator(canvas, x, cells, face.Fw);
        }
        x += cells.Step;
    }
    if (options_.Contains(TClockOption::coShowDate))
        DrawDate(canvas, cells.Inner.Left, face.Fw, DigitalDateTop(R, m_, borderWidth_));
    DrawIcons(canvas, R, face, cells);
}

void TLedClock::DrawSeparator(TCanvas& canvas, int x, const TDigitalCells& cells, int Fw) {
    canvas.Pen.Width = 1;
    canvas.Pen.Color =
        options_.Contains(TClockOption::coDrawDigitShapes) ? derived_.Outline : colors_.Background();
    // Parts that the separator lacks are empty. The dot is drawn after the tail and covers its
    // upper end.
    const TSeparatorShape shape = SeparatorGeometry(separator_, x, cells, Fw, digitHeight_, digitLineWidth_);
    if (shape.UpperDot)
        canvas.Ellipse(*shape.UpperDot);
    if (!shape.Tail.empty())
        canvas.Polygon(shape.Tail);
    if (shape.Dot)
        canvas.Ellipse(*shape.Dot);
    if (shape.Bar)
        canvas.Rectangle(*shape.Bar);
}

void TLedClock::DrawIcons(TCanvas& canvas, const TRect& R, const TClockFace& face,
                          const TDigitalCells& cells) {
    // The layout keeps a strip right of the digits for these; a set alarm and a stopwatch should show.
    const bool bell = options_.Contains(TClockOption::coShowAlarm) && alarmActive_ && !bell_.Empty();
    const bool stopWatch = options_.Contains(TClockOption::coShowKind) && kind_ == TClockKind::ckStopWatch &&
                           !stopWatch_.Empty();
    if (!bell && !stopWatch)
        return;
    // Both icons are placed by the bell's size, as the strip in UpdateLayout is also reserved by
    // the bell's width.
    const TIconPlaces places = DigitalIconPlaces(R, face, cells, bell_.Width(), bell_.Height());
    if (bell)
        canvas.Draw(places.Bell.X, places.Bell.Y, bell_);
    if (stopWatch)
        canvas.Draw(places.StopWatch.X, places.StopWatch.Y, stopWatch_);
}

void TLedClock::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TQtCanvas screen(painter);
    Paint(screen);
}

void TLedClock::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled clock stops ticking. Enabling starts the timer in either mode, and TimerTick
        // sorts out whether its ticks count.
        SetTimerEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

void TLedClock::showEvent(QShowEvent* event) {
    update();
    QWidget::showEvent(event);
}

void TLedClock::hideEvent(QHideEvent* event) {
    update();
    QWidget::hideEvent(event);
}

void TLedClock::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TLedClock::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (OnMouseExit)
        OnMouseExit(this);
}

} // namespace controls
