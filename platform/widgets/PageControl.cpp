/*
 * Wraps QTabWidget and its pages. A page stores no link to its page control: it finds it through
 * its parents on each call and then asks it for its own index. Caption and tab visibility are
 * therefore held by the tab widget, and stay right when tabs are moved.
 */
#include "platform/widgets/PageControl.h"

#include <QTabBar>

namespace platform {

TPageControl::TPageControl(QWidget* parent) : TControl<QTabWidget>(parent) {}

TTabSheet* TPageControl::Pages(int i) const {
    // Null for an index outside the pages, and for a page that is not a TTabSheet.
    return qobject_cast<TTabSheet*>(widget(i));
}

TTabSheet* TPageControl::ActivePage() const {
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page) {
    setCurrentWidget(page);
}

TTabSheet::TTabSheet(QWidget* parent) : TControl<QWidget>(parent) {}

TPageControl* TTabSheet::PageControl() const {
    // A page lives in the page control's stack of pages.
    const QWidget* stack = parentWidget();
    // The page control is thus the page's grandparent; under any other kind of widget the cast
    // gives null.
    return stack != nullptr ? qobject_cast<TPageControl*>(stack->parentWidget()) : nullptr;
}

int TTabSheet::PageIndex() const {
    const TPageControl* pages = PageControl();
    return pages != nullptr ? pages->indexOf(this) : -1;
}

std::string TTabSheet::Caption() const {
    const TPageControl* pages = PageControl();
    return pages != nullptr ? pages->tabText(PageIndex()).toStdString() : std::string();
}

void TTabSheet::SetCaption(const std::string& caption) {
    // Before insertion there is no tab to hold the text, so the caption is dropped, not kept for
    // later.
    if (TPageControl* pages = PageControl())
        pages->setTabText(PageIndex(), QString::fromStdString(caption));
}

bool TTabSheet::TabVisible() const {
    const TPageControl* pages = PageControl();
    return pages != nullptr && pages->isTabVisible(PageIndex());
}

void TTabSheet::SetTabVisible(bool visible) {
    TPageControl* pages = PageControl();
    if (pages == nullptr)
        return;
    // The tab bar's own key and wheel navigation skips disabled tabs only; the page itself stays enabled.
    pages->tabBar()->setTabEnabled(PageIndex(), visible);
    pages->setTabVisible(PageIndex(), visible);
}

} // namespace platform
