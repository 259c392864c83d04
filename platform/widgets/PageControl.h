#pragma once

#include "platform/widgets/Control.h"

#include <QTabWidget>
#include <string>

namespace platform {

class TTabSheet;

// Pages with tabs. ActivePage is the page shown; a page whose tab is hidden can still be made active by
// code. Designed as a QTabWidget whose pages are TTabSheet widgets (the tab text is the "title"
// attribute).
class TPageControl : public TControl<QTabWidget> {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    int PageCount() const { return count(); }
    TTabSheet* Pages(int i) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int i) { setCurrentIndex(i); }
};

// One page of a TPageControl. TabVisible hides or shows its tab; a hidden tab's page cannot be chosen by
// the user (neither by mouse nor by keys), and when it was the active page another page with a visible tab
// becomes active.
class TTabSheet : public TControl<QWidget> {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);

    // nullptr until the page is inserted into a page control; until then the caption is empty and the
    // tab counts as hidden.
    TPageControl* PageControl() const;
    int PageIndex() const;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool TabVisible() const;
    void SetTabVisible(bool visible);
};

} // namespace platform
