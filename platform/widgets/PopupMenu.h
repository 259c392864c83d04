#pragma once

#include "platform/widgets/Events.h"

#include <QAction>
#include <QMenu>
#include <string>

namespace platform {

// An entry of a popup menu; OnClick fires when the user chooses it (or code triggers it).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(const std::string& caption, QObject* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    TNotifyEvent OnClick;
};

// A context menu attached to no control; the window opens it with Popup. OnPopup fires before the menu
// shows, so a handler can still enable or disable items.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr);

    // Appends a new item and returns it; the menu owns it.
    TMenuItem* AddItem(const std::string& caption);
    int ItemCount() const;
    TMenuItem* Items(int i) const;
    // Opens the menu at a point in screen coordinates (logical pixels) and returns at once.
    void Popup(int x, int y);

    TNotifyEvent OnPopup;
};

} // namespace platform
