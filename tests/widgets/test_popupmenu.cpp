/*
 * Checks the order of events in a popup menu: OnPopup runs first, while the menu is still hidden,
 * then the menu appears, and the chosen item runs its own handler. One shared log records both
 * kinds of handler, so comparing it checks order and count together.
 */
#include "TestRegistry.h"
#include "platform/widgets/PopupMenu.h"

#include <QTest>

using platform::TPopupMenu;

class PopupMenu : public QObject {
    Q_OBJECT

private slots:
    void onPopupRunsBeforeTheMenuShowsAndAnItemRunsItsHandler() {
        TPopupMenu menu;
        std::vector<std::string> log;
        for (const char* caption : {"neue Zeile", "Zeile leeren", "Zeile löschen"}) {
            platform::TMenuItem* item = menu.AddItem(caption);
            // The item pointer is captured by value because it changes with each turn of the loop.
            item->OnClick = [&log, item](QObject* sender) {
                QCOMPARE(sender, item);
                log.push_back(item->Caption());
            };
        }
        QCOMPARE(menu.ItemCount(), 3);
        // An index past the last item gives null.
        QCOMPARE(menu.Items(3), nullptr);
        menu.OnPopup = [&](QObject* sender) {
            QCOMPARE(sender, &menu);
            QVERIFY(!menu.isVisible());
            log.push_back("popup");
            // Still in time to change what the menu offers.
            menu.Items(1)->SetEnabled(false);
        };
        menu.Popup(100, 80);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.pos(), QPoint(100, 80));
        QVERIFY(!menu.Items(1)->Enabled());
        // Keys walk past the disabled entry.
        QTest::keyClick(&menu, Qt::Key_Down);
        // The first Down reaches item 0; this one skips the disabled item 1 and lands on item 2,
        // which Return then runs.
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
        QCOMPARE(log, (std::vector<std::string>{"popup", "Zeile löschen"}));
        QVERIFY(!menu.isVisible());
    }
};

REGISTER_WIDGET_TEST(PopupMenu);
#include "test_popupmenu.moc"
