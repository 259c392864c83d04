/*
 * Loads the pictures through the widgets that show them, TImage and TBitBtn, and checks their
 * sizes and the glyph's transparency.
 */
#include "TestRegistry.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Image.h"

#include <QTest>

// The committed pictures under the resource names the window's form description uses.
class AboutPictures : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the test of the same name and runs that once for each row.
    void eachPictureLoadsAtItsDesignedSize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << ":/about/background.png" << QSize(1280, 1024);
        QTest::newRow("banner") << ":/about/banner.png" << QSize(382, 57);
        QTest::newRow("donation glyph") << ":/about/donate.png" << QSize(176, 84);
    }
    void eachPictureLoadsAtItsDesignedSize() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        platform::TImage image;
        image.LoadPicture(path);
        QCOMPARE(image.Picture().size(), size);
    }

    void theDonationGlyphHasTransparentCorners() {
        platform::TBitBtn button;
        button.LoadGlyph(":/about/donate.png");
        const QImage glyph = button.Glyph().toImage();
        QVERIFY(glyph.hasAlphaChannel());
        QCOMPARE(glyph.pixelColor(0, 0).alpha(), 0);
        // The middle of the 176 x 84 glyph (176 / 2 = 88, 84 / 2 = 42) is opaque.
        QCOMPARE(glyph.pixelColor(88, 42).alpha(), 255);
    }
};

REGISTER_WIDGET_TEST(AboutPictures);
#include "test_about_pictures.moc"
