/*
 * Turns Qt's triggered and aboutToShow signals into OnClick and OnPopup. Qt emits aboutToShow just
 * before the menu appears, so an OnPopup handler can still adjust the items.
 */
#include "platform/widgets/PopupMenu.h"
#include "platform/widgets/EventCall.h"

namespace platform {

TMenuItem::TMenuItem(const std::string& caption, QObject* parent)
    : QAction(QString::fromStdString(caption), parent) {
    connect(this, &QAction::triggered, this, [this] { CallEvent(OnClick, this); });
}

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent) {
    connect(this, &QMenu::aboutToShow, this, [this] { CallEvent(OnPopup, this); });
}

TMenuItem* TPopupMenu::AddItem(const std::string& caption) {
    // The menu owns the item as its parent; addAction itself takes no ownership.
    auto* item = new TMenuItem(caption, this);
    addAction(item);
    return item;
}

int TPopupMenu::ItemCount() const {
    return static_cast<int>(actions().size());
}

TMenuItem* TPopupMenu::Items(int i) const {
    const QList<QAction*> items = actions();
    if (i < 0 || i >= items.size())
        return nullptr;
    // Separators and plain actions count in the index but give null here.
    return qobject_cast<TMenuItem*>(items[i]);
}

void TPopupMenu::Popup(int x, int y) {
    // Takes screen coordinates and returns at once, without waiting for a choice.
    popup(QPoint(x, y));
}

} // namespace platform
