/*
 * Checks a tabbed control whose pages can lose their tab while remaining usable. Each test builds
 * the same four pages and switches between them by code or by keys. A hidden tab keeps its index
 * but is passed over in the bar and by the keys, whereas code can still activate its page. Hiding
 * the tab of the active page makes another page active.
 */
#include "TestRegistry.h"
#include "platform/widgets/PageControl.h"

#include <QTabBar>
#include <QTest>

using platform::TPageControl;
using platform::TTabSheet;

class PageControl : public QObject {
    Q_OBJECT

    // The window's four pages, the third one the page whose tab is hidden.
    struct Pages {
        // Index order is presets 0, settings 1, songs 2, about 3; the tests rely on these numbers.
        TPageControl control;
        TTabSheet* presets = new TTabSheet;
        TTabSheet* settings = new TTabSheet;
        TTabSheet* songs = new TTabSheet;
        TTabSheet* about = new TTabSheet;
        Pages() {
            // A page belongs to no control until addTab has taken it in.
            QCOMPARE(presets->PageControl(), nullptr);
            control.addTab(presets, "Metronom Preset Liste");
            control.addTab(settings, "Metronom Settings");
            control.addTab(songs, "mp3 Player");
            control.addTab(about, "AboutPage");
            control.setGeometry(6, 122, 698, 401);
            control.show();
        }
    };

private slots:
    void pagesKnowTheirControlIndexAndCaption() {
        Pages p;
        QCOMPARE(p.songs->PageControl(), &p.control);
        QCOMPARE(p.songs->PageIndex(), 2);
        QCOMPARE(p.control.Pages(3), p.about);
        QCOMPARE(p.songs->Caption(), std::string("mp3 Player"));
        // Changing the caption on the page must reach the tab, as the text is read back from the
        // control.
        p.about->SetCaption("Über");
        QCOMPARE(p.control.tabText(3), QString("Über"));
        p.control.SetActivePage(p.settings);
        QCOMPARE(p.control.ActivePage(), p.settings);
        QCOMPARE(p.control.ActivePageIndex(), 1);
    }

    void aHiddenTabLeavesTheBarAndTheUsersChoice() {
        Pages p;
        p.control.SetActivePage(p.presets);
        p.songs->SetTabVisible(false);
        QVERIFY(!p.songs->TabVisible());
        QVERIFY(p.presets->TabVisible());
        QTabBar* bar = p.control.tabBar();
        QVERIFY(!bar->isTabVisible(2));
        // The tabs still shown lie side by side without a gap where the hidden one was.
        QCOMPARE(bar->tabRect(3).left(), bar->tabRect(1).right() + 1);
        // Keys walk past it.
        bar->setFocus();
        // Two steps right from page 0 go to 1 and then to 3, passing the hidden 2; one step left
        // goes back from 3 to 1.
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(p.control.ActivePage(), p.about);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(p.control.ActivePage(), p.settings);
        // Ctrl+Tab is sent to the control and not to the bar, and must skip the hidden page as
        // well, from 1 to 3.
        QTest::keyClick(&p.control, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(p.control.ActivePage(), p.about);
        // Code still reaches the page, with its controls working.
        p.control.SetActivePage(p.songs);
        QCOMPARE(p.control.ActivePage(), p.songs);
        QVERIFY(p.songs->isEnabled());
    }

    void hidingTheActivePagesTabShowsAnotherPage() {
        Pages p;
        // The page has to be active before its tab is hidden, or the control would have no reason
        // to move to another one.
        p.control.SetActivePage(p.songs);
        p.songs->SetTabVisible(false);
        QVERIFY(p.control.ActivePage() != p.songs);
        QVERIFY(p.control.ActivePage()->TabVisible());
        p.songs->SetTabVisible(true);
        QVERIFY(p.songs->TabVisible());
    }
};

REGISTER_WIDGET_TEST(PageControl);
#include "test_pagecontrol.moc"
