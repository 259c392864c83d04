/*
 * Checks what becomes of exceptions that leave event handlers, timer callbacks and control
 * callbacks under the application object made in main. Each test puts scripted dialogs in place
 * through a guard, provokes failures, lets the event loop run and compares the recorded box texts
 * in order. A second event or click after a failure shows that the loop and the widget go on
 * working. An error raised while a box is up is expected on standard error instead.
 */
#include "StderrCapture.h"
#include "TestRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/KeyPreview.h"

#include <QTest>
#include <QTimer>

namespace {

// A widget whose own event handling fails, as an override with a fault would. (A mouse or key event
// would do as well, but Qt's frames it crosses do not unwind and leak that event's data.)
class TFailingWidget : public QWidget {
protected:
    // Just QEvent::User fails; the other events reach QWidget, so the widget can be shown and
    // exposed as usual.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw platform::EListError(7);
        return QWidget::event(event);
    }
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
        // The base call has already recorded the text, so a size of 1 means the first box. Without
        // this condition the second box would raise an error too, and the captured text would hold
        // two lines.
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
        QTest::newRow("anything else") << 2 << "Unbekannter Fehler";
    }
    void anErrorEscapingAHandlerIsShownAndTheProgramGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QVERIFY(qobject_cast<platform::TApplication*>(qApp) != nullptr);
        platform::TScriptedDialogs dialogs;
        platform::TDialogsGuard guard(dialogs);
        bool after = false;
        // The kinds stand for the platform's own exception, a standard library one whose what() is
        // "stoi", and a thrown int, which has no text and so gets the general message.
        QTimer::singleShot(0, [kind] {
            if (kind == 0)
                throw platform::EListError(3);
            if (kind == 1)
                (void)std::stoi("x");
            throw 42;
        });
        // Queued behind the failing timer, this one sets its flag only if the event loop outlives
        // the exception.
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
        // Qt takes ownership of posted events, so they are not deleted here. Two are posted
        // because the second must still be delivered after the first has failed.
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QTRY_COMPARE(dialogs.Texts().size(), std::size_t{2});
        QCOMPARE(dialogs.Texts(),
                 (std::vector<std::string>{"List index (7) out of bounds", "List index (7) out of bounds"}));
        QVERIFY(widget.isVisible());
    }

    void aControlsFailingEventIsShownAndTheControlKeepsWorking() {
        platform::TScriptedDialogs dialogs;
        platform::TDialogsGuard guard(dialogs);
        QWidget window;
        auto* button = new platform::TButton(&window);
        button->SetBounds(10, 10, 75, 24);
        button->OnClick = [](QObject*) { throw platform::EListError(99); };
        platform::TKeyPreview preview(
            &window, [](QObject*, int&, platform::TShiftState) { throw platform::Exception("key handler"); });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        // The exception from OnClick must not leave the button drawn as pressed.
        QVERIFY(!button->isDown());
        // The failing key handler still takes the key from the focused button.
        button->setFocus();
        // Space on a focused button would click it and record a third "List index (99)" text; the
        // single "key handler" text shows that the key did not get that far.
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QCOMPARE(dialogs.Texts(), (std::vector<std::string>{"List index (99) out of bounds",
                                                            "List index (99) out of bounds", "key handler"}));
    }

    void anErrorWhileTheBoxIsUpGoesToStandardError() {
        TBoxWithFailingEvent dialogs;
        platform::TDialogsGuard guard(dialogs);
        testsupport::TStderrCapture capture;
        QTimer::singleShot(0, [] { throw platform::Exception("first"); });
        QTRY_COMPARE(dialogs.Texts().size(), std::size_t{1});
        // This error must bring up a box again, so the state of the first box has to be over by
        // now.
        QTimer::singleShot(0, [] { throw platform::Exception("after the box"); });
        QTRY_COMPARE(dialogs.Texts().size(), std::size_t{2});
        QCOMPARE(dialogs.Texts(), (std::vector<std::string>{"first", "after the box"}));
        // Text() ends the capture, so it is read only after both boxes; neither box's own error
        // may appear in it.
        QCOMPARE(capture.Text(), std::string("while the box is up\n"));
    }
};

REGISTER_WIDGET_TEST(Application);
#include "test_application.moc"
