/*
 * Checks how an editable combo box treats its text. Text set by code shows at once, stays out of
 * the list, survives list changes and is not reported. Typed text and a change of the current
 * entry run OnChange, and typing adds no entry.
 */
#include "TestRegistry.h"
#include "platform/widgets/ComboBoxEx.h"

#include <QLineEdit>
#include <QTest>

using platform::TComboBoxEx;

class ComboBoxEx : public QObject {
    Q_OBJECT

private slots:
    void textByCodeIsShownButNeitherListedNorReported() {
        TComboBoxEx box;
        int changes = 0;
        box.OnChange = [&](QObject*) { ++changes; };
        box.SetItems({"/home/a/Music", "/home/a/Songs"});
        box.SetText("PathComboBoxEx");
        QCOMPARE(box.Text(), std::string("PathComboBoxEx"));
        QCOMPARE(box.Items(), (std::vector<std::string>{"/home/a/Music", "/home/a/Songs"}));
        box.AddItem("/tmp");
        QCOMPARE(box.Text(), std::string("PathComboBoxEx"));
        box.SetItems({"/x"});
        QCOMPARE(box.Text(), std::string("PathComboBoxEx"));
        QCOMPARE(changes, 0);
    }

    void typingAndChoosingReportAndAddNothing() {
        TComboBoxEx box;
        box.SetItems({"/home/a/Music", "/home/a/Songs"});
        // Cleared before OnChange is attached, so that typing starts from an empty field.
        box.SetText("");
        std::vector<std::string> seen;
        box.OnChange = [&](QObject*) { seen.push_back(box.Text()); };
        box.setGeometry(0, 22, 685, 23);
        box.show();
        box.setFocus();
        QTest::keyClicks(box.lineEdit(), "/m");
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        // One report per keystroke and none for Return. An entry filled in after "/" would have
        // been logged as a longer text.
        QCOMPARE(seen, (std::vector<std::string>{"/", "/m"}));
        QCOMPARE(box.Items().size(), std::size_t{2});
        box.setCurrentIndex(1);
        QCOMPARE(seen.back(), std::string("/home/a/Songs"));
    }
};

REGISTER_WIDGET_TEST(ComboBoxEx);
#include "test_combobox.moc"
