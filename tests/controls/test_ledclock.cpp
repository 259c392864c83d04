// The LED clock as a widget: what each style paints on a recording canvas, the off-screen bitmap that
// reaches the screen in one step, and the timer, stopwatch and alarm rules, with a time source the test
// sets instead of the wall clock.
#include "test_ledclock_support.h"

#include "platform/canvas/Bitmap.h"
#include "platform/canvas/QtCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include <algorithm>
#include <limits>
#include <vector>

using namespace controls;
using platform::TCanvasCall;
using platform::TCanvasOp;
using platform::TPoint;
using platform::TRect;

namespace {

// Keeps only the first two points of each line call. Callers index the result by paint order, for
// example 2 for the three o'clock tick, so the calls must stay in the order they were recorded.
std::vector<TLine> LinesOf(const platform::TRecordingCanvas& canvas) {
    std::vector<TLine> lines;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::Line))
        lines.push_back(TLine{call.Points[0], call.Points[1]});
    return lines;
}

// Matches both ends in the direction drawn, so a line from A to B is not found as B to A. It
// returns the first match or nullptr, and callers that read the pen must assert the result first.
// The pointer refers to a call recorded in the canvas, so use it only while that canvas lives.
const TCanvasCall* FindLine(const platform::TRecordingCanvas& canvas, TLine line) {
    for (const TCanvasCall& call : canvas.Calls()) {
        if (call.Op == TCanvasOp::Line && call.Points[0] == line.From && call.Points[1] == line.To)
            return &call;
    }
    return nullptr;
}

// Fills a whole colour set and hands it over in one SetColors call.
// ColourChangeRebuildsTheDigitImages takes the other route and edits a single colour in place
// through Colors().
void SetMainWindowColors(TLedClock& clock) {
    TClockColors colors;
    colors.SetBackground(platform::clBtnFace);
    colors.SetBorder(0xC0C0C0);
    colors.SetHands(platform::cl3DDkShadow);
    colors.SetNumbers(0x800080);
    clock.SetColors(colors);
}

} // namespace

// Joins the shared clock helpers to a plain gtest fixture. The parameterised suites further down
// join the same helpers to TestWithParam instead, so both kinds use the same settable now,
// MakeClock and Record.
class LedClockWidget : public LedClockTest, public ::testing::Test {};

TEST_F(LedClockWidget, ConstructorSettings) {
    // Built directly, so that the values checked are those of the constructor alone. The lambda
    // reads now through this at each call, so a later change to now reaches the clock. The null
    // parent leaves the unique_ptr as the sole owner; a Qt parent would delete the widget as well.
    const auto clock = std::make_unique<TLedClock>(nullptr, [this] { return now; });
    EXPECT_EQ(clock->width(), 80);
    EXPECT_EQ(clock->height(), 80);
    EXPECT_EQ(clock->Style(), TClockStyle::csClassic);
    EXPECT_EQ(clock->Kind(), TClockKind::ckRealTime);
    EXPECT_FALSE(clock->AutoUpdate());
    EXPECT_FALSE(clock->TimerEnabled());
    EXPECT_EQ(clock->UpdateInterval(), 1000);
    EXPECT_EQ(clock->Time(), now);
    // 46371 is the day number of 15 December 2026, counted from 30 December 1899. The midnight
    // test expects 46372 for the 16th.
    EXPECT_EQ(clock->CurrentDay(), 46371);
    EXPECT_EQ(clock->TimeOfDay().Hour, 3);
    EXPECT_EQ(clock->TimeOfDay().Second, 15);
    EXPECT_EQ(clock->LayoutWidth(), 80);
    EXPECT_EQ(clock->TextMeasure(), platform::MeasureTextHeight(clock->Font(), "Mp"));
    EXPECT_GT(clock->TextMeasure(), 0);
    // The two icons come from the program's resources.
    EXPECT_EQ(clock->BellIcon().Width(), 10);
    EXPECT_EQ(clock->BellIcon().Height(), 10);
    EXPECT_EQ(clock->StopWatchIcon().Width(), 10);
    EXPECT_EQ(clock->StopWatchIcon().Height(), 10);
}

TEST_F(LedClockWidget, PaintPutsTheOffscreenBitmapOnTheScreenInOneStep) {
    const auto clock = MakeClock(65, 65);
    platform::TRecordingCanvas screen;
    clock->Paint(screen);
    // One recorded call is the point of the test: shapes drawn straight onto the screen canvas
    // would show up here as further calls. Record is used elsewhere to look at the individual
    // shapes.
    ASSERT_EQ(screen.Calls().size(), 1u);
    EXPECT_EQ(screen.Calls()[0].Op, TCanvasOp::Draw);
    EXPECT_EQ(screen.Calls()[0].Points[0], (TPoint{0, 0}));
    EXPECT_EQ(clock->OffscreenBitmap().Width(), 65);
    EXPECT_EQ(clock->OffscreenBitmap().Height(), 65);
    EXPECT_EQ(clock->LayoutWidth(), 65);
}

TEST_F(LedClockWidget, ClassicFaceAtHalfPastThree) {
    const auto clock = MakeClock(65, 65);
    const platform::TRecordingCanvas rec = Record(*clock);

    // Border over the whole client area, then the face.
    ASSERT_GE(rec.Calls().size(), 2u);
    EXPECT_EQ(rec.Calls()[0].Op, TCanvasOp::Rectangle);
    EXPECT_EQ(rec.Calls()[0].Rect, (TRect{0, 0, 65, 65}));
    EXPECT_EQ(rec.Calls()[1].Op, TCanvasOp::Ellipse);
    // The ellipse spans 64, one less than the 65 pixel client area that the border rectangle
    // fills.
    EXPECT_EQ(rec.Calls()[1].Rect, (TRect{0, 0, 64, 64}));
    EXPECT_EQ(rec.Calls()[1].BrushColor, 0x333333u);

    const std::vector<TLine> lines = LinesOf(rec);
    ASSERT_EQ(lines.size(), 15u);                     // 12 ticks and three hands
    // The first tick belongs to one o'clock, so hour h sits at index h − 1. Ticks are laid out
    // around (31, 31), from radius 31 inwards to 27, while the hands turn around (32, 32).
    EXPECT_EQ(lines[2], (TLine{{62, 31}, {58, 31}})); // three o'clock
    EXPECT_EQ(lines[11], (TLine{{31, 0}, {31, 4}}));  // twelve o'clock
    const auto ticks = rec.CallsOf(TCanvasOp::Line);
    EXPECT_EQ(ticks[0].PenColor, clock->DerivedColors().Tick);
    EXPECT_EQ(ticks[0].PenWidth, 1);

    const auto ellipses = rec.CallsOf(TCanvasOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 2u);
    // A circle of radius 3 around (32, 32), where the hands meet.
    EXPECT_EQ(ellipses[1].Rect, (TRect{29, 29, 35, 35})); // the hub
    EXPECT_EQ(ellipses[1].BrushColor, platform::ColorToRGB(platform::clBtnFace));

    // The hour hand moves on with the minutes: 3:30 is 105° from twelve. With length 16 its tip is
    // 32 + 16·sin 105° = 47.5, cut to 47 by the next digits (47.45), and 32 + 4.14 = 36.14, which
    // gives 36.
    const TCanvasCall* hour = FindLine(rec, {{32, 32}, {47, 36}});
    ASSERT_NE(hour, nullptr);
    EXPECT_EQ(hour->PenWidth, 4);
    EXPECT_EQ(hour->PenColor, 0x800000u);
    // The minute hand is 28 long and points straight down at 30 minutes. The 15 seconds do not
    // move it: 1.5° further on, its tip would have landed at x = 31.
    const TCanvasCall* minute = FindLine(rec, {{32, 32}, {32, 60}});
    ASSERT_NE(minute, nullptr);
    EXPECT_EQ(minute->PenWidth, 2);
    // The seconds hand has a tail of 5 pixels behind the centre and a tip 28 in front of it. At 15
    // seconds it therefore runs from x = 27 to x = 60 at the height of the centre.
    const TCanvasCall* seconds = FindLine(rec, {{27, 32}, {60, 32}});
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->PenWidth, 1);
    EXPECT_EQ(seconds->PenColor, 0xFF0000u);

    // Quarter numbers by default.
    std::vector<std::string> numbers;
    for (const TCanvasCall& call : rec.CallsOf(TCanvasOp::TextOut))
        numbers.push_back(call.Text);
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "6", "9", "12"}));
}

// Mirror image of the 15 second case: the tail now lies right of the centre at 32 + 5 = 37 and the
// tip left of it at 32 − 28 = 4. A tail with the wrong sign would pass neither test.
TEST_F(LedClockWidget, SecondsHandAt45Seconds) {
    now = Today(3, 30, 45);
    const auto clock = MakeClock(65, 65);
    const platform::TRecordingCanvas rec = Record(*clock);
    EXPECT_NE(FindLine(rec, {{37, 32}, {4, 32}}), nullptr);
}

TEST_F(LedClockWidget, TicksOnTheMainWindowsFace) {
    const auto clock = MakeClock(65, 65);
    SetMainWindowColors(*clock);
    const platform::TRecordingCanvas rec = Record(*clock);
    EXPECT_EQ(rec.CallsOf(TCanvasOp::Ellipse)[0].BrushColor, 0xF0F0F0u);
    // The ticks come before the hands, so the first twelve line calls are the ticks. The loop
    // would read hand colours if that order changed.
    const auto lines = rec.CallsOf(TCanvasOp::Line);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(lines[static_cast<std::size_t>(k)].PenColor, 0x6B6B6Bu) << k;
}

TEST_F(LedClockWidget, DateTextIsCentredBelowTheCentre) {
    const auto clock = MakeClock(65, 65);
    clock->SetOptions(clock->Options().With(TClockOption::coShowDate));
    const platform::TRecordingCanvas rec = Record(*clock);
    const auto texts = rec.CallsOf(TCanvasOp::TextOut);
    ASSERT_FALSE(texts.empty());
    // The date has to be the first text because the quarter numbers are text calls as well and
    // follow it.
    const TCanvasCall& date = texts.front(); // drawn first, under the hands
    EXPECT_EQ(date.Text, ShortDateText(46371));
    EXPECT_EQ(date.Font.Color, 0xFFFFFFu);
    EXPECT_EQ(date.BrushStyle, platform::TBrushStyle::bsClear);
    // Text sizes depend on the fonts of the machine, so the expected position is computed from
    // measured values. Horizontally the text is centred in the 65 pixels; vertically it is centred
    // in the 32 pixels below the centre line.
    const int w = platform::MeasureTextWidth(clock->Font(), date.Text);
    const int m = clock->TextMeasure();
    EXPECT_EQ(date.Points[0], (TPoint{(65 - w) / 2, 32 + (32 - m) / 2}));
}

TEST_F(LedClockWidget, MouseEnterAndLeaveReachTheirEvents) {
    const auto clock = MakeClock(65, 65);
    std::vector<std::string> seen;
    clock->OnMouseEnter = [&seen](QObject*) { seen.push_back("enter"); };
    clock->OnMouseExit = [&seen](QObject*) { seen.push_back("exit"); };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers the event before it returns and does not take ownership, so the events
    // can live on the stack and no event loop has to run.
    QApplication::sendEvent(clock.get(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(clock.get(), &leave);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(LedClockWidget, OptionsLeaveOutTicksNumbersAndSeconds) {
    const auto clock = MakeClock(65, 65);
    // An empty option set removes the ticks and the seconds hand. The numbers are governed by the
    // marking style, which is why the test switches that off separately. Comparing the whole list
    // also fixes that the hour hand is drawn before the minute hand.
    clock->SetOptions({});
    clock->SetMarkingStyle(TMarkingStyle::msNone);
    const platform::TRecordingCanvas rec = Record(*clock);
    EXPECT_EQ(LinesOf(rec), (std::vector<TLine>{{{32, 32}, {47, 36}}, {{32, 32}, {32, 60}}}));
    EXPECT_TRUE(rec.CallsOf(TCanvasOp::TextOut).empty());
}

TEST_F(LedClockWidget, MovingPointsAtTwentyPastThree) {
    const auto clock = MakeFaceAt(TClockStyle::csMovingPoints, 3, 20, 15);
    const platform::TRecordingCanvas rec = Record(*clock);
    const auto ellipses = rec.CallsOf(TCanvasOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 3u); // face, inner disc, seconds dot
    // Radius 11 around the centre (32, 32).
    EXPECT_EQ(ellipses[1].Rect, (TRect{21, 21, 43, 43}));
    EXPECT_EQ(ellipses[1].BrushColor, platform::ColorToRGB(platform::clBtnFace));
    EXPECT_EQ(ellipses[1].PenColor, 0x333333u); // the pen keeps the face colour
    // Centre (42, 32) with radius 2. At 15 seconds the dot lies straight right of the clock's
    // centre, and it overlaps the rim of the inner disc, so it must be drawn after it.
    EXPECT_EQ(ellipses[2].Rect, (TRect{40, 30, 44, 34}));
    EXPECT_EQ(ellipses[2].BrushColor, 0xFF0000u);
    const auto pies = rec.CallsOf(TCanvasOp::Pie);
    ASSERT_EQ(pies.size(), 1u);
    // A circle of radius 6 around (53, 36). The marker stands for the hour hand: 3:20 is 90° + 10°
    // = 100°, so it sits a little below the three o'clock line. Both points that cut the pie lie
    // on the side facing the clock's centre.
    EXPECT_EQ(pies[0].Rect, (TRect{47, 30, 59, 42}));
    EXPECT_EQ(pies[0].Points, (std::vector<TPoint>{{50, 31}, {48, 39}}));
    EXPECT_EQ(pies[0].BrushColor, 0x800000u);
}

TEST_F(LedClockWidget, FadingMarkerBlendsTowardsTheFace) {
    const auto clock = MakeFaceAt(TClockStyle::csMovingPoints, 3, 20, 15);
    clock->SetOptions(clock->Options().With(TClockOption::coFadingColor));
    const platform::TRecordingCanvas rec = Record(*clock);
    // 7 − 7/40 rounds to 7.
    EXPECT_EQ(rec.CallsOf(TCanvasOp::Pie)[0].BrushColor, BlendColor(0x800000, 0x333333, 7));
}

TEST_F(LedClockWidget, PieSliceAtTwentyPastThree) {
    const auto clock = MakeFaceAt(TClockStyle::csPieSlice, 3, 20, 15);
    const platform::TRecordingCanvas rec = Record(*clock);
    const auto pies = rec.CallsOf(TCanvasOp::Pie);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].Rect, (TRect{16, 16, 48, 48}));
    // The slice reaches from twelve o'clock, (32, 16), to the hour position at 100°. With radius
    // 16 that is 32 + 15.76 = 47.76 and 32 + 2.78 = 34.78, rounded to (48, 35). The hour point
    // comes first and twelve second; swapping them would select the rest of the circle.
    EXPECT_EQ(pies[0].Points, (std::vector<TPoint>{{48, 35}, {32, 16}}));
    const auto ellipses = rec.CallsOf(TCanvasOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 3u); // face, centre disc, seconds dot
    EXPECT_EQ(ellipses[1].Rect, (TRect{22, 22, 42, 42}));
    EXPECT_EQ(ellipses[1].PenColor, platform::ColorToRGB(platform::clBtnFace));
    // The same centre as in the moving points style, (42, 32), but with radius 3.
    EXPECT_EQ(ellipses[2].Rect, (TRect{39, 29, 45, 35}));
}

TEST_F(LedClockWidget, TimeThatCannotBeDecodedShowsMidnight) {
    const auto clock = MakeClock(65, 65);
    // NaN stands for a value with no day or time in it. The clock must fall back to 0:00:00 and
    // still paint all three hands, so the lines are checked as well as the decoded fields.
    clock->SetTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(clock->TimeOfDay().Hour, 0);
    EXPECT_EQ(clock->TimeOfDay().Minute, 0);
    EXPECT_EQ(clock->TimeOfDay().Second, 0);
    const platform::TRecordingCanvas rec = Record(*clock);
    EXPECT_NE(FindLine(rec, {{32, 32}, {32, 16}}), nullptr); // hour hand straight up
    EXPECT_NE(FindLine(rec, {{32, 32}, {32, 4}}), nullptr);  // minute hand too
    EXPECT_NE(FindLine(rec, {{32, 37}, {32, 4}}), nullptr);  // seconds hand with its tail below
}

TEST_F(LedClockWidget, AnalogBevelDrawsTwoHalvesAndShrinksTheFace) {
    const auto clock = MakeClock(65, 65);
    clock->SetBevelStyle(TClockBevel::cbLowered);
    clock->SetBevelWidth(2);
    const platform::TRecordingCanvas rec = Record(*clock);
    const auto arcs = rec.CallsOf(TCanvasOp::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    // The pen is 2 wide and centred on the arc, so the rectangle is set in by 1 on each side to
    // keep the stroke inside the control.
    EXPECT_EQ(arcs[0].Rect, (TRect{1, 1, 63, 63}));
    EXPECT_EQ(arcs[0].Points, (std::vector<TPoint>{{63, 1}, {1, 63}}));
    EXPECT_EQ(arcs[0].PenColor, platform::ColorToRGB(platform::clBtnShadow));
    EXPECT_EQ(arcs[0].PenWidth, 2);
    // The second arc has the end points of the first in reverse, so the two together close the
    // circle. Lowered puts the shadow colour on the first half and the highlight on the second;
    // the raised bevel of the digital face has them the other way round.
    EXPECT_EQ(arcs[1].Points, (std::vector<TPoint>{{1, 63}, {63, 1}}));
    EXPECT_EQ(arcs[1].PenColor, platform::ColorToRGB(platform::clBtnHighlight));
    // R = (3, 3, 62, 62): F = (3, 3, 62, 62), so the face ellipse ends one short of it.
    EXPECT_EQ(rec.CallsOf(TCanvasOp::Ellipse)[0].Rect, (TRect{3, 3, 61, 61}));
}

// --- the digital face ---

class LedClockDigitalWidget : public LedClockWidget {
protected:
    // The options are replaced, not extended, so the strip for the icons is gone and the layout is
    // wider than with the constructor's options: 198 instead of 187. Tests that need the strip
    // call MakeClock themselves.
    std::unique_ptr<TLedClock> MakeDigital() {
        auto clock = MakeClock(200, 60);
        clock->SetStyle(TClockStyle::csDigital);
        clock->SetOptions({TClockOption::coDrawDigitShapes, TClockOption::coShowSeconds});
        return clock;
    }
};

TEST_F(LedClockDigitalWidget, LayoutAndDigitImagesOfA200By60Clock) {
    const auto clock = MakeDigital();
    ASSERT_EQ(clock->BorderWidth(), 1);
    ASSERT_EQ(clock->DigitLineWidth(), 3);
    EXPECT_EQ(clock->LayoutWidth(), 198);
    EXPECT_EQ(clock->LayoutHeight(), 60);
    // The digits start at y = 3, and 60 − 2 · 3 leaves 54.
    EXPECT_EQ(clock->DigitHeight(), 54);
    for (int d = 0; d <= 9; ++d) {
        EXPECT_EQ(clock->DigitImage(d).Width(), 23) << d;
        EXPECT_EQ(clock->DigitImage(d).Height(), 54) << d;
    }

    const platform::TRecordingCanvas rec = Record(*clock);
    std::vector<TPoint> digits;
    for (const TCanvasCall& call : rec.CallsOf(TCanvasOp::Draw))
        digits.push_back(call.Points[0]);
    // Digits are images of 23 pixels with a gap of 1, so they advance by 24. Each separator takes
    // a cell of the same width: 27 + 24 + 24 = 75, and 99 + 48 = 147.
    EXPECT_EQ(digits, (std::vector<TPoint>{{3, 3}, {27, 3}, {75, 3}, {99, 3}, {147, 3}, {171, 3}}));

    const auto ellipses = rec.CallsOf(TCanvasOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 4u); // two dots per separator
    // The first separator cell starts at 51 and its dots are centred on x = 62. Vertically they
    // sit at one and two thirds of the digit height: 3 + 18 = 21 and 3 + 36 = 39, each with radius
    // 2.
    EXPECT_EQ(ellipses[0].Rect, (TRect{60, 19, 64, 23}));
    EXPECT_EQ(ellipses[1].Rect, (TRect{60, 37, 64, 41}));
    EXPECT_EQ(ellipses[0].BrushColor, 0xFF0000u);
    EXPECT_EQ(ellipses[0].PenColor, clock->DerivedColors().Outline);
    EXPECT_EQ(ellipses[2].Rect, (TRect{132, 19, 136, 23}));
}

TEST_F(LedClockDigitalWidget, UnlitSegmentColourWithTheInitialColours) {
    const auto clock = MakeDigital();
    // The unlit colour is the numbers colour moved 6 ninths towards the face. From 0xFF to 0x33
    // that is 255 − 204 · 6/9 = 119 = 0x77, and from 0 to 0x33 it is 51 · 6/9 = 34 = 0x22.
    EXPECT_EQ(clock->DerivedColors().UnlitSegment, 0x772222u);
    // At 9 ninths the blend arrives at the face colour, so unlit bars become invisible.
    clock->SetLEDContrast(9);
    EXPECT_EQ(clock->DerivedColors().UnlitSegment, 0x333333u);
}

struct DigitBarsCase {
    int digit;
    std::array<bool, 7> lit; // top, upper left, upper right, middle, lower left, lower right, bottom
};

// One case per digit. The expected bars are read from the pixels of the cached image, which is
// asked for before anything has been painted.
class LedClockDigitImages : public LedClockTest, public ::testing::TestWithParam<DigitBarsCase> {};

TEST_P(LedClockDigitImages, LitBarsInNumbersColourTheOthersUnlit) {
    auto clock = MakeClock(200, 60);
    clock->SetStyle(TClockStyle::csDigital);
    const platform::TBitmap& image = clock->DigitImage(GetParam().digit);
    ASSERT_EQ(image.Width(), 22); // the strip for kind and alarm icons narrows the layout
    // A pixel inside each bar; hd = 54, hm = 27.
    const TPoint inside[7] = {{10, 2}, {2, 12}, {19, 12}, {10, 27}, {2, 40}, {19, 40}, {10, 51}};
    for (int bar = 0; bar < 7; ++bar) {
        const platform::TColor expected = GetParam().lit[static_cast<std::size_t>(bar)]
                                              ? platform::TColor{0xFF0000}
                                              : clock->DerivedColors().UnlitSegment;
        EXPECT_EQ(image.Pixel(inside[bar].X, inside[bar].Y), expected) << "bar " << bar;
    }
    // Outside the bars the cell keeps the face colour.
    EXPECT_EQ(image.Pixel(10, 14), 0x333333u);
}

// The shapes are not symmetrical in every pair: 6 has no top bar while 9 does have its bottom bar,
// and 7 lights only the top and the two right bars.
INSTANTIATE_TEST_SUITE_P(Digits, LedClockDigitImages,
                         ::testing::Values(DigitBarsCase{0, {true, true, true, false, true, true, true}},
                                           DigitBarsCase{1, {false, false, true, false, false, true, false}},
                                           DigitBarsCase{2, {true, false, true, true, true, false, true}},
                                           DigitBarsCase{3, {true, false, true, true, false, true, true}},
                                           DigitBarsCase{4, {false, true, true, true, false, true, false}},
                                           DigitBarsCase{5, {true, true, false, true, false, true, true}},
                                           DigitBarsCase{6, {false, true, false, true, true, true, true}},
                                           DigitBarsCase{7, {true, false, true, false, false, true, false}},
                                           DigitBarsCase{8, {true, true, true, true, true, true, true}},
                                           DigitBarsCase{9, {true, true, true, true, false, true, true}}));

TEST_F(LedClockDigitalWidget, ColourChangeRebuildsTheDigitImages) {
    const auto clock = MakeDigital();
    // Changes the colour inside the clock's own set, without a SetColors call. The clock has to
    // notice this by itself and renew both the derived colours and the images. Pixel (10, 27) lies
    // in the middle bar, which 8 lights and 1 does not.
    clock->Colors().SetNumbers(0x00FF00);
    EXPECT_EQ(clock->DigitImage(8).Pixel(10, 27), 0x00FF00u);
    EXPECT_EQ(clock->DerivedColors().UnlitSegment, BlendColor(0x00FF00, 0x333333, 6));
    EXPECT_EQ(clock->DigitImage(1).Pixel(10, 27), clock->DerivedColors().UnlitSegment);
}

// The strip belongs to the layout as soon as the options ask for it, even while it is empty.
// Digits therefore do not shift when the alarm or the stopwatch mode is switched on. The first six
// draws are the digits, and icons follow them, so back() is the icon added last.
TEST_F(LedClockDigitalWidget, AlarmBellAndStopwatchShowInTheirStrip) {
    auto clock = MakeClock(200, 60);
    clock->SetStyle(TClockStyle::csDigital);
    EXPECT_EQ(clock->LayoutWidth(), 187);                          // 200 − 10 − 1 − 2
    EXPECT_EQ(Record(*clock).CallsOf(TCanvasOp::Draw).size(), 6u); // no alarm, real time: no icons

    clock->SetAlarmActive(true);
    auto draws = Record(*clock).CallsOf(TCanvasOp::Draw);
    ASSERT_EQ(draws.size(), 7u);
    EXPECT_EQ(draws.back().Points[0], (TPoint{188, 3}));

    clock->SetKind(TClockKind::ckStopWatch);
    draws = Record(*clock).CallsOf(TCanvasOp::Draw);
    ASSERT_EQ(draws.size(), 8u);
    // The stopwatch icon stands at the bottom of the strip: 60 − 3 − 10 = 47. The bell keeps its
    // place at the top, level with the digits.
    EXPECT_EQ(draws.back().Points[0], (TPoint{188, 47}));

    // On the screen the bell's key colour is left out and its body shows.
    const QImage shot = clock->grab().toImage();
    EXPECT_EQ(platform::FromQColor(shot.pixelColor(188, 3 + 9)), 0x333333u); // key colour, bottom-left
    EXPECT_NE(platform::FromQColor(shot.pixelColor(192, 3 + 6)), 0x333333u); // the bell's rim
}

TEST_F(LedClockDigitalWidget, DigitalBevelLinesRunAlongTheEdges) {
    const auto clock = MakeDigital();
    clock->SetBevelStyle(TClockBevel::cbRaised);
    clock->SetBevelWidth(2);
    const platform::TRecordingCanvas rec = Record(*clock);
    const std::vector<TLine> lines = LinesOf(rec);
    // Four edges in two rings for a width of 2. The top and left lines of both rings come first,
    // then right and bottom, so index 4 is where the second colour starts.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], (TLine{{199, 0}, {0, 0}}));    // top, first colour
    EXPECT_EQ(lines[1], (TLine{{0, 0}, {0, 59}}));     // left
    EXPECT_EQ(lines[2], (TLine{{198, 1}, {1, 1}}));    // second ring
    EXPECT_EQ(lines[4], (TLine{{199, 0}, {199, 59}})); // right, second colour
    EXPECT_EQ(lines[5], (TLine{{199, 59}, {0, 59}}));  // bottom
    const auto calls = rec.CallsOf(TCanvasOp::Line);
    EXPECT_EQ(calls[0].PenColor, platform::ColorToRGB(platform::clBtnHighlight));
    EXPECT_EQ(calls[4].PenColor, platform::ColorToRGB(platform::clBtnShadow));
    // The face starts inside the bevel: digits at 2 + 1 + 2.
    EXPECT_EQ(rec.CallsOf(TCanvasOp::Draw)[0].Points[0], (TPoint{5, 5}));
}

// --- state ---

TEST_F(LedClockWidget, UpdateIntervalOf15IsIgnoredAnd16Accepted) {
    const auto clock = MakeClock(65, 65);
    clock->SetUpdateInterval(15);
    EXPECT_EQ(clock->UpdateInterval(), 1000);
    EXPECT_EQ(clock->TimerInterval(), 1000);
    clock->SetUpdateInterval(16);
    EXPECT_EQ(clock->UpdateInterval(), 16);
    EXPECT_EQ(clock->TimerInterval(), 16);
}

TEST_F(LedClockWidget, AutoUpdateStartsTheTimerAndEachTickReadsTheTimeSource) {
    const auto clock = MakeClock(65, 65);
    int ticks = 0;
    clock->OnTimer = [&ticks](QObject*) { ++ticks; };
    // Ticks are called by hand here and in the tests below, so the results depend on now alone and
    // not on real timer events.
    clock->TimerTick();
    EXPECT_EQ(ticks, 0); // without AutoUpdate a tick does nothing
    clock->SetAutoUpdate(true);
    EXPECT_TRUE(clock->TimerEnabled());
    now = Today(3, 30, 16);
    clock->TimerTick();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock->Time(), now);
    EXPECT_EQ(clock->TimeOfDay().Second, 16);
    clock->SetAutoUpdate(false);
    EXPECT_FALSE(clock->TimerEnabled());
}

// A request made in stopwatch mode is dropped, not remembered, so AutoUpdate has to be set again
// after the return to real time.
TEST_F(LedClockWidget, AutoUpdateIsIgnoredInStopwatchMode) {
    const auto clock = MakeClock(65, 65);
    clock->SetKind(TClockKind::ckStopWatch);
    // Entering stopwatch mode clears the time shown to zero.
    EXPECT_EQ(clock->Time(), 0.0);
    clock->SetAutoUpdate(true);
    EXPECT_FALSE(clock->AutoUpdate());
    EXPECT_FALSE(clock->TimerEnabled());
    // Back in real time the timer follows AutoUpdate again and the clock shows now.
    now = Today(4, 0, 0);
    clock->SetKind(TClockKind::ckRealTime);
    EXPECT_EQ(clock->Time(), now);
    clock->SetAutoUpdate(true);
    EXPECT_TRUE(clock->AutoUpdate());
    EXPECT_TRUE(clock->TimerEnabled());
}

TEST_F(LedClockWidget, DisablingTheControlStopsTheTimer) {
    const auto clock = MakeClock(65, 65);
    clock->SetAutoUpdate(true);
    clock->setEnabled(false);
    EXPECT_FALSE(clock->TimerEnabled());
    // AutoUpdate survives while the control is disabled, so enabling it is enough to start the
    // timer again.
    clock->setEnabled(true);
    EXPECT_TRUE(clock->TimerEnabled());
}

TEST_F(LedClockWidget, TickAfterMidnightMovesTheDateToTheNewDay) {
    now = Today(23, 59, 59);
    const auto clock = MakeClock(65, 65);
    clock->SetAutoUpdate(true);
    now = EncodeDateTime(2026, 12, 16, 0, 0, 0);
    clock->TimerTick();
    EXPECT_EQ(clock->CurrentDay(), 46372);
}

// Elapsed time is measured from the start at 3:31:00, so 4:33:05 shows 1:02:05. Starting also
// enables the timer, although AutoUpdate is off.
TEST_F(LedClockWidget, StopwatchCountsOnlyWhileRunning) {
    const auto clock = MakeClock(65, 65);
    clock->SetKind(TClockKind::ckStopWatch);
    now = Today(3, 31, 0);
    clock->TimerTick();
    EXPECT_EQ(clock->Time(), 0.0); // not started

    clock->StartStopWatch();
    EXPECT_TRUE(clock->StopWatchRunning());
    EXPECT_TRUE(clock->TimerEnabled());
    now = Today(4, 33, 5);
    clock->TimerTick();
    EXPECT_EQ(clock->TimeOfDay().Hour, 1);
    EXPECT_EQ(clock->TimeOfDay().Minute, 2);
    EXPECT_EQ(clock->TimeOfDay().Second, 5);

    now = Today(4, 33, 10);
    // No tick comes between the change of now and the stop, so stopping must read the time source
    // itself. Otherwise the last 5 seconds would be lost and the clock would show 1:02:05.
    clock->StopStopWatch();
    EXPECT_FALSE(clock->StopWatchRunning());
    EXPECT_EQ(clock->TimeOfDay().Second, 10);
    now = Today(5, 0, 0);
    clock->TimerTick();
    EXPECT_EQ(clock->TimeOfDay().Second, 10);

    // Starting again goes on from the time shown.
    clock->StartStopWatch();
    now = Today(5, 0, 20);
    clock->TimerTick();
    EXPECT_EQ(clock->TimeOfDay().Hour, 1);
    EXPECT_EQ(clock->TimeOfDay().Minute, 2);
    EXPECT_EQ(clock->TimeOfDay().Second, 30);
}

TEST_F(LedClockWidget, StopwatchCannotStartInRealTimeMode) {
    const auto clock = MakeClock(65, 65);
    clock->StartStopWatch();
    EXPECT_FALSE(clock->StopWatchRunning());
}

struct AlarmCase {
    TDateTime at;
    bool fires;
};

class LedClockAlarm : public LedClockTest, public ::testing::TestWithParam<AlarmCase> {};

// The alarm is not used up when it fires. Each tick at or after the alarm time on the alarm's own
// day raises the event again, so two ticks give two calls.
TEST_P(LedClockAlarm, SevenOClockTodayFiresAtEveryTickFromSeven) {
    now = Today(6, 0, 0);
    auto clock = MakeClock(65, 65);
    clock->SetAutoUpdate(true);
    clock->SetAlarmTime(Today(7, 0, 0));
    clock->SetAlarmActive(true);
    int alarms = 0;
    clock->OnAlarm = [&alarms](QObject*) { ++alarms; };
    now = GetParam().at;
    clock->TimerTick();
    clock->TimerTick();
    EXPECT_EQ(alarms, GetParam().fires ? 2 : 0);
}

// The arguments are evaluated when the tests are registered, before a fixture object exists, so
// they use the static Today and not now. The last two cases lie on the next and the previous day:
// the time of day alone is not enough, the date must match too.
INSTANTIATE_TEST_SUITE_P(Ticks, LedClockAlarm,
                         ::testing::Values(AlarmCase{LedClockTest::Today(6, 59, 59), false},
                                           AlarmCase{LedClockTest::Today(7, 0, 0), true},
                                           AlarmCase{LedClockTest::Today(7, 0, 1), true},
                                           AlarmCase{LedClockTest::Today(23, 59, 59), true},
                                           AlarmCase{EncodeDateTime(2026, 12, 16, 7, 0, 0), false},
                                           AlarmCase{EncodeDateTime(2026, 12, 14, 8, 0, 0), false}));

TEST_F(LedClockWidget, AlarmOfAnotherDayNeverFiresAndInactiveAlarmStaysQuiet) {
    const auto clock = MakeClock(65, 65);
    clock->SetAutoUpdate(true);
    int alarms = 0;
    clock->OnAlarm = [&alarms](QObject*) { ++alarms; };
    clock->SetAlarmTime(EncodeDateTime(2026, 12, 14, 7, 0, 0));
    clock->SetAlarmActive(true);
    // One tick in each hour of the day, on both sides of 7:00, shows that yesterday's alarm stays
    // silent at any hour tried.
    for (int hour = 0; hour < 24; ++hour) {
        now = Today(hour, 30, 0);
        clock->TimerTick();
    }
    EXPECT_EQ(alarms, 0);
    // The loop leaves now at 23:30, so this alarm would already be due. Only the inactive flag
    // keeps the next tick quiet.
    clock->SetAlarmTime(Today(7, 0, 0));
    clock->SetAlarmActive(false);
    clock->TimerTick();
    EXPECT_EQ(alarms, 0);
}

TEST_F(LedClockWidget, StopwatchAlarmGoesByTheTimeOfDayNotTheElapsedTime) {
    now = Today(6, 0, 0);
    const auto clock = MakeClock(65, 65);
    clock->SetKind(TClockKind::ckStopWatch);
    clock->StartStopWatch();
    // The stopwatch shows zero at 6:00, so an alarm compared with elapsed time would not come due
    // at the last tick, where the stopwatch reads 1:00.
    clock->SetAlarmTime(Today(7, 0, 0));
    clock->SetAlarmActive(true);
    int alarms = 0;
    clock->OnAlarm = [&alarms](QObject*) { ++alarms; };
    now = Today(6, 30, 0); // elapsed 0:30, time of day 6:30
    clock->TimerTick();
    EXPECT_EQ(alarms, 0);
    now = Today(7, 0, 0); // elapsed 1:00
    clock->TimerTick();
    EXPECT_EQ(alarms, 1);
}

// --- small clocks ---

class LedClockSmall : public LedClockTest, public ::testing::TestWithParam<TClockStyle> {};

// Radii such as rx − 5 or rx − w − 2 fall below 0 and digit bars grow thicker than half a cell; the
// clock must still paint, and keep its layout and bitmap inside the control.
TEST_P(LedClockSmall, PaintsEverySizeUpToTwoDozenPixels) {
    auto clock = MakeClock(80, 80);
    clock->SetStyle(GetParam());
    clock->SetOptions(clock->Options().With(TClockOption::coShowDate));
    clock->SetMarkingStyle(TMarkingStyle::msAll);
    // Far thicker than a digit cell of these sizes can hold. Together with the bevel, date, alarm
    // and all markings it leaves as little room as possible for the face.
    clock->SetDigitLineWidth(20);
    clock->SetAlarmActive(true);
    clock->SetBevelStyle(TClockBevel::cbRaised);
    clock->SetBevelWidth(3);
    const int sizes[] = {0, 1, 2, 3, 5, 8, 12, 16, 24};
    for (int w : sizes) {
        for (int h : sizes) {
            clock->resize(w, h);
            // QImage is null when a side is 0, and a painter cannot work on it, so the target has
            // at least one pixel even when the clock has none.
            QImage target(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
            platform::TQtCanvas screen(target);
            clock->Paint(screen);
            EXPECT_LE(clock->LayoutWidth(), w) << w << " x " << h;
            EXPECT_LE(clock->LayoutHeight(), h) << w << " x " << h;
            // A clock without area has nothing to buffer, so its bitmap must be empty and must not
            // keep the size of the previous round.
            if (w > 0 && h > 0) {
                EXPECT_EQ(clock->OffscreenBitmap().Width(), w);
                EXPECT_EQ(clock->OffscreenBitmap().Height(), h);
            } else {
                EXPECT_TRUE(clock->OffscreenBitmap().Empty());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, LedClockSmall,
                         ::testing::Values(TClockStyle::csClassic, TClockStyle::csDigital,
                                           TClockStyle::csMovingPoints, TClockStyle::csPieSlice));
