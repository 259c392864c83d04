/*
 * Checks how a bordered panel paints, lays out its children and reacts to mouse and keys. Painting
 * is tested mostly by handing the panel a recording canvas and comparing the order, colours and
 * end points of the lines it draws; one test reads real screen pixels instead. Input tests send Qt
 * events straight to the panel and then read its colours, border direction and callbacks. Most
 * tests share a fixture with a 50 by 30 panel in a visible host, and the expected coordinates
 * follow from that size.
 */
#include "controls/BorderPanel.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable rectangles in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

using namespace controls;
using platform::TCanvasCall;
using platform::TCanvasOp;
using platform::TRecordingCanvas;

namespace {

// GoogleTest builds a new fixture for each test, so changes to the panel do not carry over. The
// host owns the panel and deletes it.
class BorderPanelTest : public ::testing::Test {
protected:
    BorderPanelTest() {
        host.resize(200, 120);
        panel = new TBorderPanel(&host);
        panel->setGeometry(10, 10, 50, 30);
        host.show();
    }

    // Calls `Paint` directly, without a screen, so lines that fall outside the widget are recorded
    // too.
    std::vector<TCanvasCall> PaintedLines() const {
        TRecordingCanvas canvas;
        panel->Paint(canvas);
        return canvas.CallsOf(TCanvasOp::Line);
    }

    void Enter() {
        // The three points are local, window and global. The panel sits at (10, 10) in its host,
        // so local (5, 5) is (15, 15) in the window. `sendEvent` delivers at once, so the effect
        // can be checked on the next line.
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(panel, &event);
    }
    void Leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(panel, &event);
    }

    QWidget host;
    TBorderPanel* panel = nullptr;
};

using Segment = std::pair<platform::TPoint, platform::TPoint>;

// `at` throws on a call with fewer than two points, which fails the test instead of reading past
// the end.
Segment SegmentOf(const TCanvasCall& call) {
    return {call.Points.at(0), call.Points.at(1)};
}

TEST_F(BorderPanelTest, NewPanelPaintsSixRaisedLinesAroundAButtonFace) {
    TRecordingCanvas canvas;
    panel->Paint(canvas);
    const auto fills = canvas.CallsOf(TCanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].BrushColor, 0xF0F0F0u);
    EXPECT_EQ(fills[0].Rect, (platform::TRect{0, 0, 50, 30}));

    const auto lines = canvas.CallsOf(TCanvasOp::Line);
    ASSERT_EQ(lines.size(), 24u); // six strokes of two lines on each side
    // With the face at 0xF0, light rises by 3 per stroke and stops at 0xFF (240 + 18 would be
    // 258), while dark falls by 10 per stroke down to 240 - 60 = 180, or 0xB4.
    const TColor light[6] = {0xF3F3F3, 0xF6F6F6, 0xF9F9F9, 0xFCFCFC, 0xFFFFFF, 0xFFFFFF};
    const TColor dark[6] = {0xE6E6E6, 0xDCDCDC, 0xD2D2D2, 0xC8C8C8, 0xBEBEBE, 0xB4B4B4};
    for (int k = 0; k < 6; ++k) {
        const int i = 5 - k; // from the face outwards
        EXPECT_EQ(lines[2 * k].PenColor, light[k]) << k;
        EXPECT_EQ(lines[2 * k + 1].PenColor, light[k]) << k;
        // All twelve top-left lines come before the twelve bottom-right ones, hence the offset of
        // 12 below. For k = 0, i is 5: the light pair runs (5, 25) to (5, 5) to (45, 5), the dark
        // pair (45, 5) to (45, 25) to (5, 25).
        EXPECT_EQ(SegmentOf(lines[2 * k]), Segment({i, 30 - i}, {i, i}));
        EXPECT_EQ(SegmentOf(lines[2 * k + 1]), Segment({i, i}, {50 - i, i}));
        EXPECT_EQ(lines[12 + 2 * k].PenColor, dark[k]) << k;
        EXPECT_EQ(SegmentOf(lines[12 + 2 * k]), Segment({50 - i, i}, {50 - i, 30 - i}));
        EXPECT_EQ(SegmentOf(lines[12 + 2 * k + 1]), Segment({50 - i, 30 - i}, {i, 30 - i}));
    }
}

TEST_F(BorderPanelTest, OnScreenTheOutermostDarkLinesFallJustOutside) {
    const QImage shown = panel->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(50, 30));
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(0, 15)), 0xFFFFFFu);  // lightest, outermost
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(5, 15)), 0xF3F3F3u);  // next to the face
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(20, 15)), 0xF0F0F0u); // face
    // The bottom-right line of i = 0 runs along x = Width and y = Height, outside the panel.
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(49, 15)), 0xBEBEBEu);
    // Row 29 is 30 - 1, the line of i = 1, so the outermost visible shade is 0xBE and not 0xB4.
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(20, 29)), 0xBEBEBEu);
    EXPECT_EQ(platform::FromQColor(shown.pixelColor(45, 15)), 0xE6E6E6u);
}

TEST_F(BorderPanelTest, SunkenPanelSwapsLightAndDark) {
    panel->SetBorderDirection(bdDown);
    const auto lines = PaintedLines();
    ASSERT_EQ(lines.size(), 24u);
    // The first line is the innermost on the top-left side and the last one the outermost on the
    // bottom-right, so these two show both halves of the swap.
    EXPECT_EQ(lines.front().PenColor, 0xE6E6E6u);
    EXPECT_EQ(lines.back().PenColor, 0xFFFFFFu);
}

TEST_F(BorderPanelTest, LampIsDarkOnAllFourEdges) {
    panel->SetMode(MLed);
    // Red is the low byte of a colour, so 0x0000FF is pure red.
    panel->SetLEDOnColor(0x0000FF);
    panel->SetLEDOffColor(0xC0C0C0);
    panel->SetLEDstatus(false);
    EXPECT_EQ(panel->Color(), 0xC0C0C0u);
    panel->SetLEDstatus(true);
    EXPECT_EQ(panel->Color(), 0x0000FFu);
    const auto lines = PaintedLines();
    ASSERT_EQ(lines.size(), 24u);
    // Green and blue are already 0 in the face, so this also checks that darkening stops at 0
    // instead of wrapping round.
    for (const TCanvasCall& line : lines) {
        EXPECT_EQ(platform::GreenOf(line.PenColor), 0);
        EXPECT_EQ(platform::BlueOf(line.PenColor), 0);
        EXPECT_LT(platform::RedOf(line.PenColor), 0xFF);
    }
    // Top-left and bottom-right edges darken alike: the outermost lines are 60 below the face.
    EXPECT_EQ(lines[10].PenColor, 0x0000C3u);
    // Index 22 is 12 + 2 * 5, the outermost bottom-right stroke, as 10 is the outermost top-left
    // one; 255 - 60 = 195 = 0xC3.
    EXPECT_EQ(lines[22].PenColor, 0x0000C3u);
}

TEST_F(BorderPanelTest, LampStatusIsIgnoredOutsideLampMode) {
    panel->SetLEDOffColor(0x00FF00);
    panel->SetLEDstatus(false);
    EXPECT_TRUE(panel->LEDstatus());
    // `Color` gives back the symbolic system colour here, not the grey it resolves to, and the off
    // colour set above has not reached it.
    EXPECT_EQ(panel->Color(), platform::clBtnFace);
    panel->SetMode(MButton);
    panel->SetLEDstatus(false);
    EXPECT_TRUE(panel->LEDstatus());
}

TEST_F(BorderPanelTest, FrameLinesComeFirstAndPushTheShadingInward) {
    panel->SetColBorderFrame(0x112233);
    panel->SetBorderFrameShow(true);
    const auto lines = PaintedLines();
    ASSERT_EQ(lines.size(), 4u + 20u); // frame, then five shaded strokes a side
    // Each frame line starts where the one before it ended. Since a line leaves out its end pixel,
    // the next one paints that corner.
    const Segment frame[4] = {{{0, 0}, {49, 0}}, {{49, 0}, {49, 29}}, {{49, 29}, {0, 29}}, {{0, 29}, {0, 0}}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k].PenColor, 0x112233u);
        EXPECT_EQ(SegmentOf(lines[k]), frame[k]);
    }
    // The outermost shaded lines sit one pixel in.
    EXPECT_EQ(SegmentOf(lines[4 + 8]), Segment({1, 28}, {1, 1}));
    EXPECT_EQ(SegmentOf(lines[4 + 9]), Segment({1, 1}, {49, 1}));
    // With the frame on, the dark edges of i = 1 move to 49 - 1 = 48 and 29 - 1 = 28, which keeps
    // them off the frame's own pixels at 49 and 29.
    EXPECT_EQ(SegmentOf(lines.back()), Segment({48, 28}, {1, 28}));
}

TEST_F(BorderPanelTest, InnerFrameTakesTheInnermostShadedLine) {
    panel->SetColInnerFrame(0x445566);
    panel->SetBorderInnerFrameShow(true);
    const auto lines = PaintedLines();
    ASSERT_EQ(lines.size(), 4u + 20u);
    EXPECT_EQ(lines[0].PenColor, 0x445566u);
    // The inner frame replaces the stroke of i = 5. Its right end is 44 because 50 - 5 = 45 is the
    // first pixel past it. The remaining strokes then start at i = 4 with their usual ends, 30 - 4
    // = 26.
    EXPECT_EQ(SegmentOf(lines[0]), Segment({5, 5}, {44, 5}));
    EXPECT_EQ(SegmentOf(lines[4]), Segment({4, 26}, {4, 4}));
}

struct ClampCase {
    int Width, Height, Asked, Stored;
};

class BorderWidthClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(BorderWidthClamp, KeepsTheBorderInsideThePanel) {
    QWidget host;
    // Declared after `host`, so it is destroyed first and detaches itself; in the other order the
    // host would try to delete an object on the stack.
    TBorderPanel panel(&host);
    panel.resize(GetParam().Width, GetParam().Height);
    panel.SetBorderWidthNew(GetParam().Asked);
    EXPECT_EQ(panel.BorderWidthNew(), GetParam().Stored);
}

// The limit is half the shorter side, rounded down: 33 gives 16 and 19 gives 9, whichever side is
// the short one. Exactly half is allowed, as with 50 of 100, and a negative width becomes 0.
INSTANTIATE_TEST_SUITE_P(BorderPanel, BorderWidthClamp,
                         ::testing::Values(ClampCase{33, 50, 100, 16}, ClampCase{50, 33, 100, 16},
                                           ClampCase{100, 100, 6, 6}, ClampCase{100, 100, 49, 49},
                                           ClampCase{100, 100, 50, 50}, ClampCase{100, 21, 10, 10},
                                           ClampCase{100, 20, 10, 10}, ClampCase{100, 19, 10, 9},
                                           ClampCase{100, 100, -4, 0}));

TEST_F(BorderPanelTest, ChildrenMoveInwardOnlyOnceTheWidthIsAssigned) {
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    layout->addWidget(child);
    // A layout skips hidden widgets, and a child added to a parent that is already visible starts
    // out hidden.
    child->show();
    layout->activate();
    EXPECT_EQ(panel->BorderWidthNew(), 6);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 50, 30));

    panel->SetBorderWidthNew(8);
    layout->activate();
    // The border comes off both sides: 50 - 16 = 34 and 30 - 16 = 14.
    EXPECT_EQ(child->geometry(), QRect(8, 8, 34, 14));
}

TEST_F(BorderPanelTest, ChildrenPlacedByCoordinatesCountFromInsideTheBorder) {
    auto* lamp = new QWidget(panel);
    lamp->setGeometry(3, 4, 10, 10);
    panel->SetBorderWidthNew(5);
    EXPECT_EQ(lamp->geometry(), QRect(8, 9, 10, 10));
    // The child shifts by the change in width, so its place is again counted from (3, 4): 3 + 2 =
    // 5 and 4 + 2 = 6. Offsets do not add up, and assigning the same width again moves nothing.
    panel->SetBorderWidthNew(2);
    EXPECT_EQ(lamp->geometry(), QRect(5, 6, 10, 10));
    panel->SetBorderWidthNew(2);
    EXPECT_EQ(lamp->geometry(), QRect(5, 6, 10, 10));
}

TEST_F(BorderPanelTest, ButtonHighlightsUnderTheMouseAndDarkensWhilePressed) {
    panel->SetMode(MButton);
    panel->SetColor(0xC0C0C0);
    panel->SetColHighlight(0xE0E0E0);
    panel->SetColFontHighlight(0x0000FF);
    platform::TFont font = panel->Font();
    font.Color = 0x00FF00;
    panel->SetFont(font);

    Enter();
    EXPECT_TRUE(panel->MouseInside());
    EXPECT_EQ(panel->Color(), 0xE0E0E0u);
    EXPECT_EQ(panel->Font().Color, 0x0000FFu);

    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    // The pressed shade is taken from the highlight, not from the normal colour: 0xE0 is 224, and
    // 224 - 21 = 203 = 0xCB.
    EXPECT_EQ(panel->Color(), 0xCBCBCBu); // darkened by 21
    EXPECT_EQ(panel->BorderDirection(), bdDown);
    // While pressed the edge is drawn sunken.
    EXPECT_EQ(PaintedLines().front().PenColor, Darken(0xCBCBCB, 9, 6));

    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->Color(), 0xE0E0E0u);
    EXPECT_EQ(panel->BorderDirection(), bdUp);

    Leave();
    EXPECT_FALSE(panel->MouseInside());
    EXPECT_EQ(panel->Color(), 0xC0C0C0u);
    EXPECT_EQ(panel->Font().Color, 0x00FF00u);
}

TEST_F(BorderPanelTest, ButtonReleasedOutsideRestoresItsColours) {
    panel->SetMode(MButton);
    panel->SetColor(0xC0C0C0);
    panel->SetColHighlight(0xE0E0E0);
    int clicks = 0;
    panel->OnClick = [&](QObject*) { ++clicks; };
    Enter();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    Leave();
    // Leaving while pressed keeps the pressed look.
    EXPECT_EQ(panel->Color(), 0xCBCBCBu);
    // The point lies outside the 50 by 30 panel, so the release does not count as a click. The
    // mouse has left, so the colour returns to normal and not to the highlight.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(120, 90));
    EXPECT_EQ(panel->Color(), 0xC0C0C0u);
    EXPECT_EQ(panel->BorderDirection(), bdUp);
    EXPECT_EQ(clicks, 0);
}

TEST_F(BorderPanelTest, PressOnAPlainPanelChangesNothingButClicks) {
    int clicks = 0;
    panel->OnClick = [&](QObject*) { ++clicks; };
    // A plain panel still reports clicks; only the button look, with its darker colour and sunken
    // edge, is missing.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->Color(), platform::clBtnFace);
    EXPECT_EQ(panel->BorderDirection(), bdUp);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BorderPanelTest, EnterAndLeaveFireInEveryMode) {
    int entered = 0;
    int left = 0;
    panel->OnMouseEnter = [&](QObject* sender) {
        EXPECT_EQ(sender, panel);
        ++entered;
    };
    panel->OnMouseLeave = [&](QObject*) { ++left; };
    Enter();
    Leave();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(panel->Color(), platform::clBtnFace);
}

TEST_F(BorderPanelTest, EscapeClicksAButtonShowingItsHighlight) {
    panel->SetMode(MButton);
    panel->SetColor(0xC0C0C0);
    panel->SetColHighlight(0xE0E0E0);
    std::vector<TColor> colourAtClick;
    // Reads the colour from within the click, because the highlight is gone again once the key has
    // been handled.
    panel->OnClick = [&](QObject*) { colourAtClick.push_back(panel->Color()); };

    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_EQ(colourAtClick.size(), 1u);
    EXPECT_EQ(colourAtClick[0], 0xE0E0E0u);
    EXPECT_EQ(panel->Color(), 0xC0C0C0u);

    QTest::keyClick(panel, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(panel, Qt::Key_Escape, Qt::ControlModifier);
    QTest::keyClick(panel, Qt::Key_Return);
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_EQ(colourAtClick.size(), 1u);
    // `DialogKey` returns whether it took the key. Shift, Control and Meta each stop Escape from
    // clicking, but the keypad flag does not count as such a modifier.
    EXPECT_FALSE(panel->DialogKey(Qt::Key_Escape, Qt::MetaModifier));
    EXPECT_TRUE(panel->DialogKey(Qt::Key_Escape, Qt::KeypadModifier));
    EXPECT_EQ(colourAtClick.size(), 2u);
}

// A disabled or hidden panel refuses the key and fires no click. The one click comes from the last
// call, and it shows that Escape also works outside button mode.
TEST_F(BorderPanelTest, EscapeNeedsAPanelThatCanTakeFocus) {
    int clicks = 0;
    panel->OnClick = [&](QObject*) { ++clicks; };
    panel->setEnabled(false);
    EXPECT_FALSE(panel->DialogKey(Qt::Key_Escape, Qt::NoModifier));
    panel->setEnabled(true);
    panel->hide();
    EXPECT_FALSE(panel->DialogKey(Qt::Key_Escape, Qt::NoModifier));
    panel->show();
    EXPECT_TRUE(panel->DialogKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(clicks, 1);
}

TEST_F(BorderPanelTest, ButtonModeIgnoresDirectionAndStartsRaised) {
    panel->SetBorderDirection(bdDown);
    panel->SetMode(MButton);
    // Switching to button mode drops a direction set earlier, and later calls are ignored while
    // the mode lasts.
    EXPECT_EQ(panel->BorderDirection(), bdUp);
    panel->SetBorderDirection(bdDown);
    EXPECT_EQ(panel->BorderDirection(), bdUp);
}

TEST_F(BorderPanelTest, NegativeDarkeningIsRefused) {
    // A negative value leaves the old one in place instead of being clamped to 0; 0 itself is
    // accepted.
    panel->SetBorderDark(-1);
    EXPECT_EQ(panel->BorderDark(), 9);
    panel->SetBorderDark(0);
    EXPECT_EQ(panel->BorderDark(), 0);
}

} // namespace
