#include "StderrCapture.h"
#include "TestRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Application.h"

#include <QTest>
#include <QTimer>

namespace {

// A widget whose mouse press fails, as a handler with a fault would.
class TFailingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw platform::EListError(7); }
};

// An object whose every event fails.
class TFailingObject : public QObject {
public:
    bool event(QEvent*) override { throw platform::Exception("while the box is up"); }
};

// Records each box; while the first box is up, an event fails, as a paint can under a real box.
class TBoxWithFailingEvent : public platform::TScriptedDialogs {
public:
    void ShowMessage(const std::string& text) override {
        TScriptedDialogs::ShowMessage(text);
        if (Texts().size() == 1) {
            TFailingObject failing;
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&failing, &event);
        }
    }
};

} // namespace

class Application : public QObject {
    Q_OBJECT

private slots:
    void anErrorEscapingAHandlerIsShownAndTheProgramGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("program error") << 0 << "List index (3) out of bounds";
        QTest::newRow("library error") << 1 << "stoi";
        QTest::newRow("anything else") << 2 << "Unknown error";
    }
    void anErrorEscapingAHandlerIsShownAndTheProgramGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QVERIFY(qobject_cast<platform::TApplication*>(qApp) != nullptr);
        platform::TScriptedDialogs dialogs;
        platform::TDialogsGuard guard(dialogs);
        bool after = false;
        QTimer::singleShot(0, [kind] {
            if (kind == 0)
                throw platform::EListError(3);
            if (kind == 1)
                (void)std::stoi("x");
            throw 42;
        });
        QTimer::singleShot(0, [&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(dialogs.Texts(), (std::vector<std::string>{message.toStdString()}));
    }

    void aFailingWidgetKeepsWorking() {
        platform::TScriptedDialogs dialogs;
        platform::TDialogsGuard guard(dialogs);
        TFailingWidget widget;
        widget.resize(50, 50);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTest::mouseClick(widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(widget.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(dialogs.Texts(),
                 (std::vector<std::string>{"List index (7) out of bounds", "List index (7) out of bounds"}));
        QVERIFY(widget.isVisible());
    }

    void anErrorWhileTheBoxIsUpGoesToStandardError() {
        TBoxWithFailingEvent dialogs;
        platform::TDialogsGuard guard(dialogs);
        testsupport::TStderrCapture capture;
        QTimer::singleShot(0, [] { throw platform::Exception("first"); });
        QTRY_COMPARE(dialogs.Texts().size(), std::size_t{1});
        QTimer::singleShot(0, [] { throw platform::Exception("after the box"); });
        QTRY_COMPARE(dialogs.Texts().size(), std::size_t{2});
        QCOMPARE(dialogs.Texts(), (std::vector<std::string>{"first", "after the box"}));
        QCOMPARE(capture.Text(), std::string("while the box is up\n"));
    }
};

REGISTER_WIDGET_TEST(Application);
#include "test_application.moc"
