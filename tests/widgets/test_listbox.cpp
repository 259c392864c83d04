/*
 * Checks a plain list box and one with tick boxes, both under one rule: changes made by code run
 * no handler, while the user's mouse and keyboard actions do. Each class has a fixture that fills
 * a list, attaches a counting handler and shows the list, so that simulated input has real rows to
 * hit. An index outside the list deselects in SetItemIndex, but throws EListError when an entry or
 * its tick is asked for.
 */
#include "TestRegistry.h"
#include "platform/Exceptions.h"
#include "platform/widgets/ListBox.h"

#include <QTest>

using platform::TCheckListBox;
using platform::TListBox;

class ListBox : public QObject {
    Q_OBJECT

    struct NoteList {
        // Four rows of 15 pixels take 60 of the 64 in height, so each row can be clicked without
        // scrolling. The handler holds `this`, so the fixture must not be moved.
        TListBox list;
        int clicks = 0;
        NoteList() {
            list.SetItems({"35 Acoustic Base Drum", "36 Bass Drum 1", "37 Side Stick", "38 Acoustic Snare"});
            list.SetItemHeight(15);
            list.setGeometry(0, 0, 115, 64);
            list.OnClick = [this](QObject* sender) {
                QCOMPARE(sender, &list);
                ++clicks;
            };
            list.show();
        }
        // The rectangle is in viewport coordinates, which is why the tests click on viewport() and
        // not on the list.
        QPoint Centre(int row) { return list.visualItemRect(list.item(row)).center(); }
    };

private slots:
    void selectingByCodeRunsNoHandler() {
        NoteList n;
        n.list.SetItemIndex(2);
        QCOMPARE(n.list.ItemIndex(), 2);
        // With four entries, 9 is out of range and clears the selection instead of leaving 2 in
        // place.
        n.list.SetItemIndex(9);
        QCOMPARE(n.list.ItemIndex(), -1);
        QVERIFY(n.list.selectedItems().isEmpty());
        QCOMPARE(n.clicks, 0);
    }

    void aUserChoiceRunsOnClickWithTheNewIndex() {
        NoteList n;
        // -2 is neither a row nor the -1 for no selection, so it would show that the handler never
        // ran.
        int seen = -2;
        // Replaces the fixture's handler and therefore has to count the clicks itself.
        n.list.OnClick = [&](QObject*) {
            ++n.clicks;
            seen = n.list.ItemIndex();
        };
        QTest::mouseClick(n.list.viewport(), Qt::LeftButton, {}, n.Centre(1));
        QCOMPARE(seen, 1);
        // The entry already selected, clicked again, still reports.
        QTest::mouseClick(n.list.viewport(), Qt::LeftButton, {}, n.Centre(1));
        QCOMPARE(n.clicks, 2);
        n.list.setFocus();
        QTest::keyClick(&n.list, Qt::Key_Down);
        QCOMPARE(seen, 2);
        // Moving the selection by keyboard from 1 to 2 counts as a user choice, like a click.
        QCOMPARE(n.clicks, 3);
        QCOMPARE(n.list.Item(2), std::string("37 Side Stick"));
    }

    void everyLineHasTheItemHeight() {
        NoteList n;
        for (int row = 0; row < 4; ++row)
            QCOMPARE(n.list.visualItemRect(n.list.item(row)).height(), 15);
        // The valid rows are 0 to 3; 4 is the first one past the end.
        QVERIFY_THROWS_EXCEPTION(platform::EListError, n.list.Item(4));
    }
};

class CheckListBox : public QObject {
    Q_OBJECT

    struct PortList {
        TCheckListBox list;
        int clickChecks = 0;
        PortList() {
            list.SetItems({"Midi Through Port-0", "Synth"});
            list.setGeometry(0, 0, 270, 115);
            list.OnClickCheck = [this](QObject* sender) {
                QCOMPARE(sender, &list);
                ++clickChecks;
            };
            list.show();
        }
    };

private slots:
    void ticksByCodeRunNoHandler() {
        PortList p;
        QVERIFY(!p.list.Checked(0));
        p.list.SetChecked(1, true);
        QVERIFY(p.list.Checked(1));
        p.list.SetChecked(1, false);
        QVERIFY(!p.list.Checked(1));
        // The new entry gets index 2 and starts without a tick.
        p.list.AddItem("Third");
        QCOMPARE(p.list.Count(), 3);
        QVERIFY(!p.list.Checked(2));
        QCOMPARE(p.clickChecks, 0);
        QVERIFY_THROWS_EXCEPTION(platform::EListError, p.list.SetChecked(3, true));
        QVERIFY_THROWS_EXCEPTION(platform::EListError, p.list.Checked(-1));
    }

    void aUserTickRunsOnClickCheck() {
        PortList p;
        p.list.setFocus();
        // Space acts on the current entry of the focused list, so both have to be set before the
        // key is sent.
        p.list.SetItemIndex(1);
        // The space key flips the tick of the current entry, as a click in its box does.
        QTest::keyClick(&p.list, Qt::Key_Space);
        QVERIFY(p.list.Checked(1));
        QCOMPARE(p.clickChecks, 1);
        QTest::keyClick(&p.list, Qt::Key_Space);
        QVERIFY(!p.list.Checked(1));
        QCOMPARE(p.clickChecks, 2);
        QVERIFY(!p.list.Checked(0));
    }
};

REGISTER_WIDGET_TEST(ListBox);
REGISTER_WIDGET_TEST(CheckListBox);
#include "test_listbox.moc"
