/*
 * Checks a button with a bevelled frame, a gradient face, groups and a repeat timer. Colour,
 * contrast and gradient setters feed stored shades and a gradient table, which painting then turns
 * into brush and pen colours. Most paint tests hand the button a recording canvas and compare the
 * calls by position, so the drawing order is part of what they fix. Mouse tests send synthetic
 * events to the widget, and the fixture's two callbacks log the state changes and clicks that
 * follow.
 */
#include "controls/GlowColBtn.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace controls;
using platform::TCanvasCall;
using platform::TCanvasOp;
using platform::TRecordingCanvas;
using platform::TRect;

namespace {

class GlowButtonTest : public ::testing::Test {
protected:
    GlowButtonTest() {
        host.resize(300, 100);
        // The host owns the button and deletes it, so the fixture keeps only a plain pointer.
        // Being created before show(), the button becomes visible together with the host.
        button = new TGlowColorButton(&host);
        button->move(10, 10);
        button->OnStateChange = [this](QObject*) { states.push_back(button->Down()); };
        button->OnClick = [this](QObject*) { ++clicks; };
        host.show();
    }

    // A child added to a host that is already visible stays hidden until it is shown itself. These
    // buttons get no callbacks, so states and clicks describe the fixture's first button only.
    TGlowColorButton* AddButton(int x) {
        auto* b = new TGlowColorButton(&host);
        b->move(x, 50);
        b->show();
        return b;
    }

    // Each call starts with an empty canvas, so recordings of different button states never mix.
    TRecordingCanvas Painted() const {
        TRecordingCanvas canvas;
        button->Paint(canvas);
        return canvas;
    }

    QWidget host;
    TGlowColorButton* button = nullptr;
    std::vector<bool> states;
    int clicks = 0;
};

TEST_F(GlowButtonTest, StartsAsAStandardButtonThatTakesNoFocus) {
    EXPECT_EQ(button->size(), QSize(75, 25));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->HighlightColor(), ButtonBevelColors(platform::clBtnFace, 6, 5).Light);
    EXPECT_EQ(button->GradientTable()[0], 0xFFFFFFu);
    // Entry 127 holds the face colour itself, here clBtnFace resolved to 0xF0F0F0.
    EXPECT_EQ(button->GradientTable()[127], 0xF0F0F0u);
}

TEST_F(GlowButtonTest, ShadesFollowColourAndContrast) {
    button->SetColor(0xC0C0C0);
    EXPECT_EQ(button->HighlightColor(), 0xE6E6E6u);
    EXPECT_EQ(button->ShadowColor(), 0x606060u);
    EXPECT_EQ(button->GradientTable()[64], 0xDFDFDFu);
    // Contrast 9 leaves a tenth of the distance to white: 255 − 0.1 × 63 = 248.7, rounded to 0xF9.
    // Contrast 0 leaves the shadow equal to the face.
    button->SetContrastHighlight(9);
    button->SetContrastShadow(0);
    EXPECT_EQ(button->HighlightColor(), 0xF9F9F9u); // factor 0.1
    EXPECT_EQ(button->ShadowColor(), 0xC0C0C0u);    // factor 1
}

TEST_F(GlowButtonTest, GradientTableIsKeptOnlyWithAGradient) {
    button->SetGradientStyle(gsNone);
    // Without a gradient the colour change skips the table, so entry 127 still holds the earlier
    // face colour. Choosing a gradient style has to rebuild the table, or painting would use old
    // shades.
    button->SetColor(0x0000FF);
    EXPECT_EQ(button->GradientTable()[127], platform::ColorToRGB(platform::clBtnFace));
    button->SetGradientStyle(gsHorizontal);
    EXPECT_EQ(button->GradientTable()[127], 0x0000FFu);
    button->SetGradientDirection(gdUpLeft);
    EXPECT_EQ(button->GradientTable()[0], 0x000000u);
}

class BevelWidthAssignment : public ::testing::TestWithParam<std::pair<int, int>> {};

// A refused width is not clamped but leaves the initial 1 in place: on a button of 75 by 25, 12
// gives 1 while 11 is taken. Zero is a valid width.
TEST_P(BevelWidthAssignment, OnAStandardButton) {
    QWidget host;
    TGlowColorButton b(&host);
    b.SetBevelWidth(GetParam().first);
    EXPECT_EQ(b.BevelWidth(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(GlowButton, BevelWidthAssignment,
                         ::testing::Values(std::make_pair(12, 1), std::make_pair(-1, 1),
                                           std::make_pair(11, 11), std::make_pair(0, 0),
                                           std::make_pair(3, 3)));

// The first fill is the flat face, so band n is found at fills[n + 1]. The 256 bands share 25
// rows, each band one pixel high, and later ones paint over earlier ones. The last colour is table
// entry 191, which is 0x606060 for silver, and not the black at 255.
TEST_F(GlowButtonTest, UpButtonGradientRunsFromWhiteToTheTableThreeQuartersDown) {
    button->SetColor(0xC0C0C0);
    const TRecordingCanvas canvas = Painted();
    const auto fills = canvas.CallsOf(TCanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 1u + 256u);
    EXPECT_EQ(fills[0].Rect, (TRect{2, 2, 73, 23})); // face inside border and bevel
    EXPECT_EQ(fills[0].BrushColor, 0xC0C0C0u);
    EXPECT_EQ(fills[1].BrushColor, 0xFFFFFFu);
    EXPECT_EQ(fills[1].Rect, (TRect{0, 0, 75, 1}));
    EXPECT_EQ(fills.back().BrushColor, 0x606060u);
    EXPECT_EQ(fills.back().Rect, (TRect{0, 24, 75, 25}));
}

// Pressed and with the direction changed, the bands start at the black end of the table and finish
// at the white one.
TEST_F(GlowButtonTest, DownButtonWithChangedDirectionRunsFromBlackToWhite) {
    button->SetColor(0xC0C0C0);
    button->SetChangeDirection(true);
    button->SetDown(true);
    const auto fills = Painted().CallsOf(TCanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 257u);
    EXPECT_EQ(fills[1].BrushColor, 0x000000u);
    EXPECT_EQ(fills.back().BrushColor, 0xFFFFFFu);
}

// 510 / 255 gives a step of 2. The extra pixel in the band width makes neighbours overlap, so
// fractional steps leave no gaps. Positions lag the band number by one: band 2 starts at 2 and
// band 255 at 254 × 2 = 508, which puts its right edge at 511, one past the button's width.
TEST_F(GlowButtonTest, HorizontalBandsRunAlongTheWidth) {
    button->resize(510, 25);
    button->SetGradientStyle(gsHorizontal);
    const auto fills = Painted().CallsOf(TCanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 257u);
    EXPECT_EQ(fills[1].Rect, (TRect{0, 0, 3, 25})); // band width Trunc(1 + 2)
    EXPECT_EQ(fills[3].Rect, (TRect{2, 0, 5, 25})); // after band 1, x = Trunc(1 × 2)
    EXPECT_EQ(fills.back().Rect, (TRect{508, 0, 511, 25}));
}

// Whole-number halves of 75 and 25 put the centre at (37, 12). A pair runs from one edge to the
// centre and on to the opposite edge, with its two lines coloured from different places in the
// table, 0 and 63 for the first pair.
TEST_F(GlowButtonTest, PyramidDrawsFromEveryEdgePixelToTheCentre) {
    button->SetColor(0xC0C0C0);
    button->SetGradientStyle(gsPyramid);
    const auto lines = Painted().CallsOf(TCanvasOp::Line);
    // (W + 1) + (H + 1) pairs of gradient lines, then 2 border and 2 bevel strokes of two lines.
    ASSERT_EQ(lines.size(), 2u * (76 + 26) + 8u);
    EXPECT_EQ(lines[0].Points, (std::vector<platform::TPoint>{{0, 0}, {37, 12}}));
    EXPECT_EQ(lines[0].PenColor, 0xFFFFFFu);
    EXPECT_EQ(lines[1].Points, (std::vector<platform::TPoint>{{37, 12}, {0, 24}}));
    EXPECT_EQ(lines[1].PenColor, button->GradientTable()[63]);
}

// The frame is four strokes of two lines each, so the pen colour is checked at the even indices,
// where a stroke begins. Coordinates end at 74 and 24, the last pixels of a 75 by 25 button.
TEST_F(GlowButtonTest, FrameOfARaisedButton) {
    button->SetColor(0xC0C0C0);
    button->SetBorderColor(0x000080);
    const auto lines = Painted().CallsOf(TCanvasOp::Line);
    ASSERT_EQ(lines.size(), 8u);
    // Border: highlight top-left, border colour bottom-right.
    EXPECT_EQ(lines[0].PenColor, 0xE6E6E6u);
    EXPECT_EQ(lines[0].Points, (std::vector<platform::TPoint>{{0, 24}, {0, 0}}));
    EXPECT_EQ(lines[1].Points, (std::vector<platform::TPoint>{{0, 0}, {74, 0}}));
    EXPECT_EQ(lines[2].PenColor, 0x000080u);
    EXPECT_EQ(lines[3].Points, (std::vector<platform::TPoint>{{74, 24}, {74, 0}}));
    // Bevel one pixel in: highlight, then shadow.
    EXPECT_EQ(lines[4].PenColor, 0xE6E6E6u);
    EXPECT_EQ(lines[4].Points, (std::vector<platform::TPoint>{{73, 1}, {1, 1}}));
    EXPECT_EQ(lines[6].PenColor, 0x606060u);
    EXPECT_EQ(lines[7].Points, (std::vector<platform::TPoint>{{73, 23}, {1, 23}}));
}

// One framed rectangle takes the place of the four border lines, so the four lines that remain
// belong to the bevel.
TEST_F(GlowButtonTest, SingleBorderIsAFramedRectangle) {
    button->SetBorderStyle(bsSingle);
    button->SetBorderColor(0x00FF00);
    const TRecordingCanvas canvas = Painted();
    const auto frames = canvas.CallsOf(TCanvasOp::FrameRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Rect, (TRect{0, 0, 75, 25}));
    EXPECT_EQ(frames[0].BrushColor, 0x00FF00u);
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::Line).size(), 4u);
}

TEST_F(GlowButtonTest, CaptionSitsCentredAndDropsWhenDown) {
    button->SetCaption("Start");
    button->SetTopMargin(2);
    // Measuring with the button's own font keeps the expected positions valid for whatever font
    // the system supplies.
    TRecordingCanvas probe;
    probe.Font = button->Font();
    const int w = probe.TextWidth("Start");
    const int h = probe.TextHeight("Start");

    auto texts = Painted().CallsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    // For a text 15 pixels high, y is (2 + 23 − 15) / 2 + 2 = 7.
    EXPECT_EQ(texts[0].Points[0], (platform::TPoint{(73 - w) / 2, (2 + 23 - h) / 2 + 2}));
    EXPECT_EQ(texts[0].BrushStyle, platform::TBrushStyle::bsClear);

    button->SetDown(true);
    button->SetChangeDirection(true);
    texts = Painted().CallsOf(TCanvasOp::TextOut);
    // Pressed with the direction changed, the top margin is subtracted and one pixel added: 5 − 2
    // + 1 = 4 for the same text. x stays where it was.
    EXPECT_EQ(texts[0].Points[0], (platform::TPoint{(73 - w) / 2, (2 + 23 - h) / 2 - 2 + 1}));

    // Over a gradient the brush is clear, since a filled text background would cover the bands
    // with a flat box. Without one, the background is filled with the face colour.
    button->SetGradientStyle(gsNone);
    texts = Painted().CallsOf(TCanvasOp::TextOut);
    EXPECT_EQ(texts[0].BrushStyle, platform::TBrushStyle::bsSolid);
    EXPECT_EQ(texts[0].BrushColor, 0xF0F0F0u);
}

TEST_F(GlowButtonTest, DisabledCaptionIsGrey) {
    button->SetCaption("Stop");
    button->setEnabled(false);
    const auto texts = Painted().CallsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Font.Color, 0x6D6D6Du);
}

// Source and target are both one pixel smaller than the face {2, 2, 73, 23}, so the copy stays
// inside it and does not touch the frame. Going up copies in the opposite direction, which undoes
// the shift.
TEST_F(GlowButtonTest, FaceShiftCopiesTheFaceOnePixel) {
    TRecordingCanvas canvas;
    button->SetGradientStyle(gsNone);
    button->SetDown(true);
    button->DrawFrame(canvas, true);
    auto copies = canvas.CallsOf(TCanvasOp::CopyRect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].SourceRect, (TRect{2, 2, 72, 22}));
    EXPECT_EQ(copies[0].Rect, (TRect{3, 3, 73, 23}));

    // Without this the copy from the pressed state would still be recorded and the count below
    // would be 2.
    canvas.Clear();
    button->SetDown(false);
    button->DrawFrame(canvas, true);
    copies = canvas.CallsOf(TCanvasOp::CopyRect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].SourceRect, (TRect{3, 3, 73, 23}));
    EXPECT_EQ(copies[0].Rect, (TRect{2, 2, 72, 22}));
}

// The bounding box of the caption's ink on a shown button.
QRect InkBox(const QImage& image, QColor ink) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == ink)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(GlowButtonTest, WithoutGradientAPressShiftsTheShownFaceByOnePixel) {
    button->SetGradientStyle(gsNone);
    button->SetColor(0xC0C0C0);
    button->SetBorderColor(0x000080);
    button->SetCaption("Start");
    platform::TFont font = button->Font();
    font.Color = 0x0000FF;
    button->SetFont(font);
    // The font colour 0x0000FF appears as pure red in the image. The border is a darker red and
    // the face is grey, so neither is mistaken for ink.
    const QColor ink(255, 0, 0);
    const QImage up = button->grab().toImage();
    const QRect before = InkBox(up, ink);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(up.pixelColor(0, 0), QColor(0xE6, 0xE6, 0xE6));

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    const QImage down = button->grab().toImage();
    EXPECT_EQ(InkBox(down, ink), before.translated(1, 1));
    EXPECT_EQ(down.pixelColor(0, 0), QColor(0x80, 0, 0)); // the border swapped to the top-left
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(InkBox(button->grab().toImage(), ink), before);
}

TEST_F(GlowButtonTest, UngroupedButtonReportsPressAndReleaseAndClicksOnRelease) {
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(clicks, 1);
}

// The release goes to the button itself, with a position beyond its 75 by 25 pixels. Where the
// mouse is let go makes no difference to the click.
TEST_F(GlowButtonTest, ReleaseOutsideStillClicks) {
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 80));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Down());
}

TEST_F(GlowButtonTest, RightButtonDoesNothing) {
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(clicks, 0);
}

// Being released by another member of the group reports a state change but no click, so the first
// button ends with two states and one click.
TEST_F(GlowButtonTest, GroupedButtonsReleaseEachOther) {
    TGlowColorButton* second = AddButton(100);
    TGlowColorButton* other = AddButton(200);
    for (TGlowColorButton* b : {button, second}) {
        b->SetGrouped(true);
        b->SetGroupIndex(1);
    }
    other->SetGrouped(true);
    other->SetGroupIndex(2);
    other->SetDown(true);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->Down()); // a grouped button stays down after the release
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(button->Down());
    EXPECT_TRUE(other->Down()); // another group
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(clicks, 1);

    // Clicking the down button again leaves it down, unless all may be up.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(second->Down());
    second->SetAllowAllUp(true);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(second->Down());
}

// SetDown from code reports too, hence the leading true. A disabled widget gets no mouse events,
// so without the automatic release the button could stay stuck down.
TEST_F(GlowButtonTest, DisablingAnUngroupedDownButtonReleasesIt) {
    button->SetDown(true);
    button->setEnabled(false);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// In a group, being down is a lasting choice and not a held mouse button, so disabling keeps it.
TEST_F(GlowButtonTest, DisablingAGroupedDownButtonKeepsItDown) {
    button->SetGrouped(true);
    button->SetDown(true);
    button->setEnabled(false);
    EXPECT_TRUE(button->Down());
}

TEST_F(GlowButtonTest, SettingDownToItsValueFiresNothing) {
    button->SetDown(false);
    EXPECT_TRUE(states.empty());
}

// Ticks are called directly, so the test does not wait in real time. The first tick clicks and
// switches from the 300 ms delay to the 50 ms interval, and the release adds a click of its own,
// which makes two.
TEST_F(GlowButtonTest, RepeatTimerWaitsTheDelayThenTicksAtTheInterval) {
    button->SetAllowTimer(true);
    button->SetTimerDelay(300);
    button->SetTimerInterval(50);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(button->RepeatTimer(), nullptr);
    EXPECT_TRUE(button->RepeatTimer()->isActive());
    EXPECT_EQ(button->RepeatTimer()->interval(), 300);

    button->RepeatTimerTick();
    EXPECT_EQ(button->RepeatTimer()->interval(), 50);
    EXPECT_EQ(clicks, 1);

    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->RepeatTimer()->isActive());
    EXPECT_EQ(clicks, 2);
    button->RepeatTimerTick(); // no longer down or pressed
    EXPECT_EQ(clicks, 2);
}

// The timer must be stopped before the error leaves the tick, or the failing handler would run
// again at each interval. A direct call lets the exception reach the test; Qt does not support
// exceptions travelling through its event loop.
TEST_F(GlowButtonTest, FailingRepeatClickStopsTheTimerAndPassesTheError) {
    button->SetAllowTimer(true);
    button->OnClick = [](QObject*) { throw std::runtime_error("handler failed"); };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(button->RepeatTimer()->isActive());
    EXPECT_THROW(button->RepeatTimerTick(), std::runtime_error);
    EXPECT_FALSE(button->RepeatTimer()->isActive());
    // The release clicks as well, so the throwing handler has to be removed first.
    button->OnClick = nullptr;
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// The timer is created on demand, so RepeatTimer() returns null on a button that has not needed
// one.
TEST_F(GlowButtonTest, WithoutTimerNoneIsCreated) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->RepeatTimer(), nullptr);
}

} // namespace
