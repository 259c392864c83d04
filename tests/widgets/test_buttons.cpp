/*
 * Drives real button widgets with mouse, keyboard and code, counting the OnClick calls, and grabs
 * a painted button to see where its glyph lies.
 */
#include "TempFolders.h"
#include "TestRegistry.h"
#include "platform/widgets/Buttons.h"

#include <QFile>
#include <QPainter>
#include <QTest>

using platform::TBitBtn;
using platform::TButton;

class Buttons : public QObject {
    Q_OBJECT

private slots:
    void aClickTheSpaceKeyAndCodeRunOnClick() {
        TButton button;
        button.SetCaption("+");
        button.SetBounds(637, 348, 51, 24);
        int clicks = 0;
        button.OnClick = [&](QObject* sender) {
            QCOMPARE(sender, &button);
            ++clicks;
        };
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        button.Click();
        // One click each from the mouse, the space key and Click(); the disabled button below adds
        // none.
        QCOMPARE(clicks, 3);
        button.SetEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 3);
        QCOMPARE(button.Caption(), std::string("+"));
    }

    void theGlyphShowsAtItsOwnSizeInTheMiddle() {
        // A glyph wider than the button, as the donation button's: green, with a red centre.
        QPixmap glyph(176, 84);
        glyph.fill(Qt::green);
        // The red square covers x 83 to 92 and y 37 to 46, around the glyph's middle.
        QPainter(&glyph).fillRect(83, 37, 10, 10, Qt::red);
        const QString path =
            QString::fromStdString((testsupport::NewTempFolder("glyph") / "glyph.png").string());
        QVERIFY(glyph.save(path));
        TBitBtn button;
        QVERIFY(button.setProperty("Glyph", path));
        // The file goes before the glyph is read back, so the button must hold the picture itself.
        QFile::remove(path);
        QCOMPARE(button.Glyph().size(), QSize(176, 84));
        QCOMPARE(button.iconSize(), QSize(176, 84));
        button.SetBounds(152, 176, 165, 83);
        int clicks = 0;
        button.OnClick = [&](QObject*) { ++clicks; };
        button.show();
        const QImage face = button.grab().toImage();
        // The button's middle is (82, 41). With the glyph centred, about 5 pixels are cut off at
        // the left, so this point shows glyph column 87 or 88, which is red; drawn from the left
        // edge, column 82 would be green.
        QCOMPARE(face.pixelColor(165 / 2, 83 / 2), QColor(Qt::red));
        QCOMPARE(face.pixelColor(165 / 2 - 30, 83 / 2), QColor(Qt::green));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }
};

REGISTER_WIDGET_TEST(Buttons);
#include "test_buttons.moc"
