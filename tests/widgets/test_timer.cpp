/*
 * Checks against the real clock that a fresh, enabled timer ticks again and again at 100 and falls
 * silent once it is disabled.
 */
#include "TestRegistry.h"
#include "platform/widgets/Timer.h"

#include <QTest>

using platform::TTimer;

class Timer : public QObject {
    Q_OBJECT

private slots:
    void anEnabledTimerFiresRepeatedlyAndADisabledOneNever() {
        TTimer timer;
        QVERIFY(timer.Enabled());
        timer.SetInterval(100);
        QCOMPARE(timer.Interval(), 100);
        int ticks = 0;
        timer.OnTimer = [&](QObject* sender) {
            QCOMPARE(sender, &timer);
            ++ticks;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 10000);
        timer.SetEnabled(false);
        QVERIFY(!timer.Enabled());
        const int stoppedAt = ticks;
        // Three and a half intervals pass here, so a timer still running would raise the count.
        QTest::qWait(350);
        QCOMPARE(ticks, stoppedAt);
    }
};

REGISTER_WIDGET_TEST(Timer);
#include "test_timer.moc"
