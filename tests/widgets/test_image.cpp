/*
 * Checks a picture control by rendering it and reading single pixels, using a two-coloured picture
 * whose halves show where each part lands. The tests cover drawing at natural size, stretching,
 * letting the mouse through to controls beneath, and setting the picture and stretch mode through
 * Qt properties.
 */
#include "TempFolders.h"
#include "TestRegistry.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Image.h"

#include <QFile>
#include <QPainter>
#include <QTest>

using platform::TImage;

namespace {

// A 40 × 20 picture: red left half, blue right half.
QPixmap TwoHalves() {
    // A new pixmap has undefined content; the two fills of 20 × 20 together cover all of it.
    QPixmap picture(40, 20);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 20, 20, Qt::red);
    painter.fillRect(20, 0, 20, 20, Qt::blue);
    return picture;
}

// Renders the widget together with its children, so a pixel of the window shows the image lying on
// it.
QColor At(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixelColor(x, y);
}

} // namespace

class Image : public QObject {
    Q_OBJECT

private slots:
    void unstretchedDrawsAtItsOwnSizeFromTheCorner() {
        QWidget window;
        window.setGeometry(0, 0, 100, 50);
        window.setStyleSheet("background: white");
        auto* image = new TImage(&window);
        image->SetBounds(0, 0, 100, 50);
        image->SetPicture(TwoHalves());
        window.show();
        QCOMPARE(At(window, 0, 0), QColor(Qt::red));
        // The last pixel of the 40 × 20 picture. The next two points lie just right of it and
        // below it, where the window's white must show through.
        QCOMPARE(At(window, 39, 19), QColor(Qt::blue));
        QCOMPARE(At(window, 45, 10), QColor(Qt::white));
        QCOMPARE(At(window, 10, 25), QColor(Qt::white));
    }

    void stretchedFillsItsBounds() {
        TImage image;
        image.SetBounds(0, 0, 80, 60);
        image.SetPicture(TwoHalves());
        image.SetStretch(true);
        image.show();
        // At 80 × 60 each half is 40 wide and 60 high. Keeping the proportions would give only 80
        // × 40, so colour at y = 2 and y = 58 shows that both directions stretch independently.
        QCOMPARE(At(image, 2, 58), QColor(Qt::red));
        QCOMPARE(At(image, 77, 2), QColor(Qt::blue));
        QCOMPARE(At(image, 77, 58), QColor(Qt::blue));
    }

    void controlsOverThePictureTakeTheClicks() {
        QWidget window;
        window.setGeometry(0, 0, 200, 100);
        auto* background = new TImage(&window);
        background->SetBounds(0, 0, 200, 100);
        auto* button = new platform::TButton(&window);
        button->SetBounds(20, 20, 60, 24);
        int clicks = 0;
        button->OnClick = [&](QObject*) { ++clicks; };
        window.show();
        QCOMPARE(window.childAt(30, 30), button);
        // The picture lets a click through to whatever lies under it, even when raised over it.
        background->raise();
        QCOMPARE(window.childAt(30, 30), button);
        QCOMPARE(background->focusPolicy(), Qt::NoFocus);
        // This click is sent straight to the button, so it tests the handler only; the childAt
        // checks above test which control the mouse would find.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void aDesignedPicturePathLoads() {
        const QString path =
            QString::fromStdString((testsupport::NewTempFolder("image") / "picture.png").string());
        QVERIFY(TwoHalves().save(path));
        TImage image;
        // setProperty returns true only for a declared property that accepts the value, so the
        // path is given as a string while Picture() returns the loaded pixmap.
        QVERIFY(image.setProperty("Picture", path));
        QVERIFY(image.setProperty("Stretch", true));
        QCOMPARE(image.Picture().size(), QSize(40, 20));
        QVERIFY(image.Stretch());
        // A failed load clears the picture instead of keeping the earlier 40 × 20 one.
        image.LoadPicture(":/no/such/picture.png");
        QVERIFY(image.Picture().isNull());
        QFile::remove(path);
    }
};

REGISTER_WIDGET_TEST(Image);
#include "test_image.moc"
