/*
 * Checks the two text controls by what they draw. Each label is rendered to an image, and helpers
 * count pixels of one colour or find the columns that hold ink. From this the tests judge font
 * colour, the greyed look when disabled, alignment within fixed bounds, and wrapping.
 */
#include "TestRegistry.h"
#include "platform/widgets/Label.h"

#include <QImage>
#include <QTest>

using platform::TAlignment;
using platform::TLabel;
using platform::TStaticText;

namespace {

// Pixels of the rendered label that are exactly the colour.
int PixelsOf(QWidget& widget, QColor colour) {
    // Counts exact matches only. Smoothed glyph edges blend with the background and are left out,
    // so callers ask for a small minimum and not for a full glyph area.
    const QImage image = widget.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// Horizontal extent of the pixels that differ from the corner pixel (the background).
std::pair<int, int> InkColumns(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    // Start values for a label without ink: first stays at the width and last at -1, so first >
    // last means empty. The corner pixel must be free of text for the comparison to work.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

class Label : public QObject {
    Q_OBJECT

private slots:
    void theFontColourShowsWhileEnabledAndGreysWhenDisabled() {
        TLabel label;
        label.SetCaption("Auswahl der MIDI Click Sounds :");
        label.SetBounds(37, -3, 177, 15);
        label.SetFontHeight(13);
        label.SetFontColor(platform::clSilver);
        label.show();
        QCOMPARE(label.FontColor(), platform::clSilver);
        QVERIFY(PixelsOf(label, QColor(0xC0, 0xC0, 0xC0)) > 10);
        label.SetFontColor(platform::clBlack);
        QVERIFY(PixelsOf(label, Qt::black) > 10);
        label.SetEnabled(false);
        // Text in the normal colour would leave pure black pixels; none may remain once the
        // disabled colour is used.
        QCOMPARE(PixelsOf(label, Qt::black), 0);
        QVERIFY(label.palette().color(QPalette::Disabled, QPalette::WindowText) != QColor(Qt::black));
    }

    void theBoundsStayAndTheAlignmentPlacesTheText() {
        TLabel label;
        label.SetBounds(448, 83, 21 * 4, 17);
        label.SetAlignment(TAlignment::taRightJustify);
        label.SetCaption("120");
        label.show();
        // The short caption does not shrink the label, since automatic sizing has not been
        // switched on yet.
        QCOMPARE(label.geometry(), QRect(448, 83, 84, 17));
        QCOMPARE(label.Alignment(), TAlignment::taRightJustify);
        const auto right = InkColumns(label);
        // The columns run from 0 to 83, so the ink must end in column 81 or later.
        QVERIFY(right.second >= 84 - 3);
        label.SetAlignment(TAlignment::taLeftJustify);
        QVERIFY(InkColumns(label).first <= 2);
        label.SetAutoSize(true);
        // Switching automatic sizing on gives up the fixed width of 84 for the width the text
        // needs.
        QCOMPARE(label.width(), label.sizeHint().width());
        QCOMPARE(label.Caption(), std::string("120"));
    }

    void aStaticTextWrapsWithinItsBounds() {
        TStaticText text;
        text.SetBounds(365, 174, 163, 49);
        text.SetAlignment(TAlignment::taCenter);
        text.SetFontHeight(12);
        text.SetCaption(
            "This software is free so please donate to help support the software and site costs.");
        text.show();
        QCOMPARE(text.size(), QSize(163, 49));
        const auto ink = InkColumns(text);
        QVERIFY(ink.first >= 0 && ink.second < 163);
        // Three lines at least: more than one line height of ink rows.
        const QImage image = text.grab().toImage();
        int inkRows = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != image.pixelColor(0, 0)) {
                    // The break counts each row once, however many ink pixels it has.
                    ++inkRows;
                    break;
                }
        // 24 is twice the font height of 12, more than two lines of text would fill.
        QVERIFY(inkRows > 24);
    }
};

REGISTER_WIDGET_TEST(Label);
#include "test_label.moc"
