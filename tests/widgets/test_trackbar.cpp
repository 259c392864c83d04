/*
 * Drives a real trackbar through its setters, synthetic keys and mouse events, and a grabbed
 * picture. The range and input tests build a TempoBar, whose OnChange handler appends each
 * reported position to a list, so they can compare the exact sequence of reports as well as the
 * final position. The drawing test builds its own bar inside a coloured parent. Where a test needs
 * the handle or channel, it asks the widget's style for the rectangle instead of assuming pixel
 * positions.
 */
#include "TestRegistry.h"
#include "platform/widgets/TrackBar.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <vector>

using platform::TTrackBar;

class TrackBar : public QObject {
    Q_OBJECT

    // The window's tempo range.
    struct TempoBar {
        TTrackBar bar;
        std::vector<int> changes;
        TempoBar() {
            bar.SetMin(25);
            bar.SetMax(250);
            bar.SetPosition(120);
            // The handler is attached only after range and position are set, so the setup leaves
            // no entries and changes starts empty at position 120. It captures this, so the struct
            // has to stay where it was built.
            bar.OnChange = [this](QObject* sender) {
                QCOMPARE(sender, &bar);
                changes.push_back(bar.Position());
            };
        }
    };

private slots:
    // Each row starts from a new bar at 120. The value is clamped first and compared afterwards: 3
    // becomes 25, which differs from 120 and is reported once as 25.
    void positionIsClampedAndReported_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("fires");
        QTest::newRow("inside") << 200 << 200 << true;
        QTest::newRow("minimum") << 25 << 25 << true;
        QTest::newRow("maximum") << 250 << 250 << true;
        QTest::newRow("below") << 3 << 25 << true;
        QTest::newRow("above") << 300 << 250 << true;
        QTest::newRow("negative") << -120 << 25 << true;
        QTest::newRow("unchanged") << 120 << 120 << false;
    }
    void positionIsClampedAndReported() {
        QFETCH(int, set);
        QFETCH(int, position);
        QFETCH(bool, fires);
        TempoBar t;
        t.bar.SetPosition(set);
        QCOMPARE(t.bar.Position(), position);
        QCOMPARE(t.changes, fires ? std::vector<int>{position} : std::vector<int>{});
    }

    void narrowingTheRangeMovesThePositionAndReportsIt() {
        TempoBar t;
        t.bar.SetMax(100);
        QCOMPARE(t.bar.Position(), 100);
        // The new minimum 110 lies above the maximum of 100 just set, and the position still has
        // to follow it, giving a second report.
        t.bar.SetMin(110);
        QCOMPARE(t.bar.Position(), 110);
        QCOMPARE(t.changes, (std::vector<int>{100, 110}));
    }

    void keysAndMouseChangeThePositionAndReportIt() {
        TempoBar t;
        t.bar.setGeometry(0, 0, 442, 28);
        t.bar.show();
        t.bar.setFocus();
        QTest::keyClick(&t.bar, Qt::Key_Right);
        QCOMPARE(t.bar.Position(), 121);
        QTest::keyClick(&t.bar, Qt::Key_Left);
        QTest::keyClick(&t.bar, Qt::Key_Left);
        QCOMPARE(t.bar.Position(), 119);
        QTest::keyClick(&t.bar, Qt::Key_End);
        QCOMPARE(t.bar.Position(), 250);
        QCOMPARE(t.changes, (std::vector<int>{121, 120, 119, 250}));
        // Dragging the handle to the left end reports every position on the way. The handle stands in
        // the trackbar's drawn height.
        QStyleOptionSlider option;
        // initFrom copies only general widget state such as the rectangle and palette, so the
        // slider's range and position are filled in by hand. They must match the bar, now at 250
        // after End, or the computed handle would lie elsewhere.
        option.initFrom(&t.bar);
        option.rect.setHeight(t.bar.DrawnHeight());
        option.orientation = Qt::Horizontal;
        option.minimum = 25;
        option.maximum = 250;
        option.sliderPosition = option.sliderValue = 250;
        const QPoint handle =
            t.bar.style()
                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &t.bar)
                .center();
        QTest::mousePress(&t.bar, Qt::LeftButton, {}, handle);
        QTest::mouseMove(&t.bar, handle - QPoint(200, 0));
        // The 225 steps share at most 442 pixels, so 200 pixels are worth at least about 101
        // steps, which takes 250 below 150.
        QVERIFY(t.bar.Position() < 150);
        QTest::mouseMove(&t.bar, QPoint(-50, handle.y()));
        QTest::mouseRelease(&t.bar, Qt::LeftButton, {}, QPoint(-50, handle.y()));
        QCOMPARE(t.bar.Position(), 25);
        QCOMPARE(t.changes.back(), 25);
        // Four reports came from the keys and one from each of the two mouse moves; releasing at
        // the same spot adds none.
        QCOMPARE(t.changes.size(), std::size_t{6});
    }

    // In a frame taller than it needs (the window's is 28 high), channel, thumb and ticks take the
    // natural height from the top and the rows below show the parent.
    void drawsInItsNaturalHeightFromTheTop() {
        QWidget parent;
        // Without this the parent would not paint its palette colour, and the magenta that marks
        // untouched pixels would be missing.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
        parent.setPalette(palette);
        parent.resize(442, 28);
        TTrackBar bar(&parent);
        bar.SetMin(25);
        bar.SetMax(250);
        bar.SetPosition(120);
        bar.setGeometry(0, 0, 442, 28);
        parent.show();
        QCOMPARE(bar.DrawnHeight(), bar.sizeHint().height());
        // Guarantees at least one row below the drawing; otherwise the check for parent colour
        // would pass without looking at anything.
        QVERIFY(bar.DrawnHeight() < bar.height());
        const QImage shown = parent.grab().toImage();
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool parentColour = shown.pixelColor(x, y) == QColor(0xFF, 0x00, 0xFF);
                if (y >= bar.DrawnHeight())
                    QVERIFY2(parentColour, qPrintable(QString("drawn at %1, %2").arg(x).arg(y)));
                else
                    ink += parentColour ? 0 : 1;
            }
        }
        QVERIFY(ink > 442); // the channel at least runs across
        // A click on the channel's right end, where it is drawn, sets the position there.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.rect.setHeight(bar.DrawnHeight());
        option.orientation = Qt::Horizontal;
        option.minimum = 25;
        option.maximum = 250;
        option.sliderPosition = option.sliderValue = 120;
        const QRect groove =
            bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
        QVERIFY(groove.bottom() < bar.DrawnHeight());
        const auto absolute =
            static_cast<Qt::MouseButton>(bar.style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons));
        QVERIFY(absolute != Qt::NoButton);
        // Ten pixels in from the end cost about five steps, so the position should land near 245.
        QTest::mouseClick(&bar, absolute, {}, QPoint(groove.right() - 10, groove.center().y()));
        QVERIFY(bar.Position() > 240);
    }
};

REGISTER_WIDGET_TEST(TrackBar);
#include "test_trackbar.moc"
