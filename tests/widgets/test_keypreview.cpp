/*
 * Checks a filter that shows a window's key presses to a handler before the focused control gets
 * them. The handler receives a virtual key code and the shift state, and sets the key to 0 to
 * consume the press; otherwise the press goes on to the control. The tests send keys through the
 * window system, then compare what the handler recorded with what reached the edit field. Focus
 * and the active window decide where a key goes, so each such test waits for its window to become
 * active first.
 */
#include "TestRegistry.h"
#include "platform/widgets/KeyPreview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using platform::TKeyPreview;
using platform::TShiftState;

namespace {

// One recorded press. The defaulted comparison lets a test compare a whole list of presses in one
// step.
struct Seen {
    int Key;
    TShiftState Shift;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// A window with a line edit that would take every key, and the window's key handler: it consumes the
// space bar and the arrows, as the metronome's bindings do, and lets everything else through.
struct PreviewedWindow {
    // The member order matters. The children need the window, and the handler uses `seen` and the
    // window, so `preview` is built last and destroyed first. The handler also holds `this`, so
    // the struct must stay where it was built.
    QWidget window;
    QLineEdit* edit = new QLineEdit("ab", &window);
    QPushButton* button = new QPushButton("b", &window);
    std::vector<Seen> seen;
    // Runs for each press the filter reports. The virtual codes of the arrows are consecutive,
    // left 37, up 38, right 39 and down 40, so one range test covers all four.
    TKeyPreview preview{&window, [this](QObject* sender, int& key, TShiftState shift) {
                            QCOMPARE(sender, &window);
                            seen.push_back({key, shift});
                            if (key == platform::VK_SPACE ||
                                (key >= platform::VK_LEFT && key <= platform::VK_DOWN))
                                key = 0;
                        }};
    PreviewedWindow() {
        window.setGeometry(10, 10, 300, 100);
        edit->setGeometry(5, 5, 200, 24);
        button->setGeometry(5, 40, 80, 24);
        window.show();
        window.activateWindow();
        // With the focus here and the cursor behind "ab", a key that is not consumed leaves a
        // trace in the text or the cursor position.
        edit->setFocus();
    }
};

} // namespace

// Lets the modifiers serve as a column type of the test table. It has to stand at global scope and
// before the first use of the type there.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class KeyPreview : public QObject {
    Q_OBJECT

private slots:
    void theWindowSeesEachPressFirstAndMayConsumeIt_data() {
        // The first two columns say what is pressed, the next two what the handler must see, the
        // last two what the edit field must hold afterwards.
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("shift");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        using namespace platform;
        const Qt::KeyboardModifiers none;
        QTest::newRow("space consumed") << int(Qt::Key_Space) << none << 32 << 0u << "ab" << 2;
        // Unconsumed, this press would move the cursor from 2 to 1.
        QTest::newRow("left consumed") << int(Qt::Key_Left) << none << 37 << 0u << "ab" << 2;
        QTest::newRow("shift+left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 37
                                    << unsigned(ssShift) << "ab" << 2;
        QTest::newRow("ctrl+shift+right") << int(Qt::Key_Right) << (Qt::ShiftModifier | Qt::ControlModifier)
                                          << 39 << unsigned(ssShift | ssCtrl) << "ab" << 2;
        QTest::newRow("alt+up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier) << 38
                                << unsigned(ssAlt) << "ab" << 2;
        // The keypad flag has no counterpart in the shift state, which stays 0.
        QTest::newRow("keypad down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 40
                                     << 0u << "ab" << 2;
        // A letter is reported by the code of its capital whether or not Shift is held; only the
        // text typed into the field differs.
        QTest::newRow("letter passes") << int(Qt::Key_X) << none << int('X') << 0u << "abx" << 3;
        QTest::newRow("shift letter passes") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                             << int('X') << unsigned(ssShift) << "abX" << 3;
        // Home is 36, one below the arrow range, so it passes and moves the cursor to 0.
        QTest::newRow("home passes") << int(Qt::Key_Home) << none << 36 << 0u << "ab" << 0;
    }
    void theWindowSeesEachPressFirstAndMayConsumeIt() {
        QFETCH(int, qtKey);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, key);
        QFETCH(unsigned, shift);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        PreviewedWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // The event has to carry the text a real key would produce, since the edit field inserts
        // that text and not the key code. Arrows and Home produce none.
        const QString character = qtKey == Qt::Key_X       ? ((modifiers & Qt::ShiftModifier) ? "X" : "x")
                                  : qtKey == Qt::Key_Space ? " "
                                                           : "";
        // Through the window system, as a real key reaches the program.
        QTest::sendKeyEvent(QTest::Press, w.window.windowHandle(), Qt::Key(qtKey), character, modifiers);
        QTest::sendKeyEvent(QTest::Release, w.window.windowHandle(), Qt::Key(qtKey), character, modifiers);
        // The modifier keys come first, each as a press of its own.
        QVERIFY(!w.seen.empty());
        // Looks at every entry but the last. Writing i + 1 < size avoids subtracting from an
        // unsigned size. For Ctrl+Shift+Right the list holds two modifier presses and then {39,
        // ssShift | ssCtrl}. A recorded release would also fail here, because the real key would
        // no longer be last.
        for (std::size_t i = 0; i + 1 < w.seen.size(); ++i)
            QVERIFY(w.seen[i].Key >= platform::VK_SHIFT && w.seen[i].Key <= platform::VK_MENU);
        QCOMPARE(w.seen.back(), (Seen{key, shift}));
        QCOMPARE(w.edit->text(), text);
        QCOMPARE(w.edit->cursorPosition(), cursor);
    }

    void aPressTheFocusedControlIgnoresIsSeenOnce() {
        PreviewedWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // A push button ignores letters; the press travels on to the window.
        w.button->setFocus();
        // The one press is delivered twice, to the button and then to its parent window, yet the
        // handler must run once.
        QTest::keyClick(w.window.windowHandle(), Qt::Key_Q);
        QCOMPARE(w.seen, (std::vector<Seen>{{'Q', 0}}));
    }

    void aWindowWithoutFocusedControlStillSeesItsKeys() {
        PreviewedWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.edit->clearFocus();
        w.button->clearFocus();
        // With no focused control the window itself receives the key.
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(w.window.windowHandle(), Qt::Key_Space);
        QCOMPARE(w.seen, (std::vector<Seen>{{32, 0}}));
    }

    void anotherActiveWindowKeepsItsKeys() {
        PreviewedWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget other;
        auto* otherEdit = new QLineEdit(&other);
        other.setGeometry(400, 10, 200, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        otherEdit->setFocus();
        // Space is a key the first window's handler would consume, so its arrival in the other
        // field shows that the filter heeds only its own window.
        QTest::keyClick(other.windowHandle(), Qt::Key_Space, {}, 20);
        QCOMPARE(otherEdit->text(), QString(" "));
        QVERIFY(w.seen.empty());
    }

    void theHandlerEndsWithItsObject() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        int calls = 0;
        // Created with new so that it can be deleted while the window lives on. This handler
        // consumes every key.
        auto* preview = new TKeyPreview(&window, [&](QObject*, int& key, TShiftState) {
            ++calls;
            key = 0;
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        // From here the filter is gone: the second space reaches the field, giving one call and
        // the text " ".
        delete preview;
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QCOMPARE(calls, 1);
        QCOMPARE(edit->text(), QString(" "));
    }

    void qtKeysMapToVirtualKeys_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space) << 32;
        QTest::newRow("left") << int(Qt::Key_Left) << 37;
        QTest::newRow("up") << int(Qt::Key_Up) << 38;
        QTest::newRow("right") << int(Qt::Key_Right) << 39;
        QTest::newRow("down") << int(Qt::Key_Down) << 40;
        QTest::newRow("return") << int(Qt::Key_Return) << 13;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 13;
        QTest::newRow("a") << int(Qt::Key_A) << 65;
        QTest::newRow("z") << int(Qt::Key_Z) << 90;
        QTest::newRow("0") << int(Qt::Key_0) << 48;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112;
        QTest::newRow("F12") << int(Qt::Key_F12) << 123;
        QTest::newRow("delete") << int(Qt::Key_Delete) << 46;
        // 0 stands for a key without a virtual code.
        QTest::newRow("umlaut has none") << int(Qt::Key_Adiaeresis) << 0;
    }
    void qtKeysMapToVirtualKeys() {
        QFETCH(int, qtKey);
        QFETCH(int, key);
        // Return and keypad Enter both give 13, so a handler cannot tell them apart by the code.
        QCOMPARE(platform::VirtualKeyFromQt(qtKey), key);
    }
};

REGISTER_WIDGET_TEST(KeyPreview);
#include "test_keypreview.moc"
