/*
 * Checks a framed group of radio buttons addressed by index, with -1 for no selection. Unlike a
 * handler that answers only to the user, OnClick here also runs when code changes the index, but
 * not when the index stays the same. The tests compare the recorded indexes with the state of the
 * buttons, then check the layout and the filling of the group through a Qt property.
 */
#include "TestRegistry.h"
#include "platform/widgets/RadioGroup.h"

#include <QRadioButton>
#include <QTest>
#include <vector>

using platform::TRadioGroup;

class RadioGroup : public QObject {
    Q_OBJECT

    // The window's metre group: the handler records the index it sees.
    struct MetreGroup {
        // The handler is attached after the items are set, so `clicks` holds only what a test
        // causes. Reading ItemIndex inside it shows that the new index is in place before OnClick
        // runs.
        TRadioGroup group;
        std::vector<int> clicks;
        MetreGroup() {
            group.SetCaption("Taktmaß");
            group.SetItems({"3/4", "4/4", "5/4", "6/8", "7/8"});
            group.setGeometry(0, 0, 70, 403);
            group.OnClick = [this](QObject* sender) {
                QCOMPARE(sender, &group);
                clicks.push_back(group.ItemIndex());
            };
        }
    };

private slots:
    void selectingByCodeRunsOnClickOnlyOnAChange_data() {
        QTest::addColumn<std::vector<int>>("sets");
        QTest::addColumn<std::vector<int>>("clicks");
        QTest::addColumn<int>("checked");
        QTest::newRow("one") << std::vector<int>{1} << std::vector<int>{1} << 1;
        QTest::newRow("same again") << std::vector<int>{1, 1} << std::vector<int>{1} << 1;
        QTest::newRow("up and down") << std::vector<int>{1, 0, 4} << std::vector<int>{1, 0, 4} << 4;
        // The items are 0 to 4, so 5 clears the selection; that is a change from 2, and the
        // handler sees -1.
        QTest::newRow("outside selects nothing") << std::vector<int>{2, 5} << std::vector<int>{2, -1} << -1;
        // Already at -1, so nothing changes and no click is recorded.
        QTest::newRow("none while none") << std::vector<int>{-1} << std::vector<int>{} << -1;
    }
    void selectingByCodeRunsOnClickOnlyOnAChange() {
        QFETCH(std::vector<int>, sets);
        QFETCH(std::vector<int>, clicks);
        QFETCH(int, checked);
        MetreGroup m;
        for (int index : sets)
            m.group.SetItemIndex(index);
        QCOMPARE(m.clicks, clicks);
        QCOMPARE(m.group.ItemIndex(), checked);
        // Exactly the button at the index is checked; with -1 none of them is.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m.group.Button(i)->isChecked(), i == checked);
    }

    void aClickOnAnItemSelectsItAndRunsOnClick() {
        MetreGroup m;
        m.group.show();
        m.group.SetItemIndex(1);
        QRadioButton* sixEight = m.group.Button(3);
        // Aims at the indicator near the left edge, because a radio button reacts only on its
        // indicator and text and the widget may be wider than both.
        QTest::mouseClick(sixEight, Qt::LeftButton, {}, QPoint(8, sixEight->height() / 2));
        QCOMPARE(m.group.ItemIndex(), 3);
        // Clicking the checked item again changes nothing.
        QTest::mouseClick(sixEight, Qt::LeftButton, {}, QPoint(8, sixEight->height() / 2));
        // The 1 comes from SetItemIndex and the 3 from the first mouse click; the second click
        // adds nothing.
        QCOMPARE(m.clicks, (std::vector<int>{1, 3}));
    }

    void itemsShareTheHeightOneLineEach() {
        MetreGroup m;
        m.group.show();
        QCOMPARE(m.group.Caption(), std::string("Taktmaß"));
        QCOMPARE(m.group.title(), QString("Taktmaß"));
        int previousBottom = -1;
        for (int i = 0; i < 5; ++i) {
            const QRect r = m.group.Button(i)->geometry();
            QCOMPARE(r.left(), m.group.Button(0)->geometry().left());
            // One pixel of difference is allowed, since the height need not divide evenly by five.
            QVERIFY(qAbs(r.height() - m.group.Button(0)->geometry().height()) <= 1);
            if (previousBottom >= 0)
                QCOMPARE(r.top(), previousBottom + 1);
            // QRect::bottom() is the last row inside the rectangle, so the next line starts at
            // bottom + 1 when there is no gap.
            previousBottom = r.bottom();
        }
        // The lines fill the frame below its caption: together more than three quarters of its height.
        QVERIFY(5 * m.group.Button(0)->height() > 403 * 3 / 4);
        QVERIFY(m.group.Button(4)->geometry().bottom() < 403);
    }

    void theDesignedItemsPropertyFillsTheGroup() {
        TRadioGroup group;
        int clicks = 0;
        group.OnClick = [&](QObject*) { ++clicks; };
        QVERIFY(group.setProperty("Items", QStringList{"Audio", "MIDI", "PC Speaker"}));
        group.SetItemIndex(2);
        QCOMPARE(group.Items(), (std::vector<std::string>{"Audio", "MIDI", "PC Speaker"}));
        QCOMPARE(group.ItemIndex(), 2);
        QCOMPARE(clicks, 1);
        group.SetItems({"a", "b"});
        // New items drop the old selection of 2 instead of moving it to another item.
        QCOMPARE(group.ItemIndex(), -1);
        QCOMPARE(group.Button(2), nullptr);
    }
};

REGISTER_WIDGET_TEST(RadioGroup);
#include "test_radiogroup.moc"
