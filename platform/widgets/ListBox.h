#pragma once

#include "platform/widgets/Control.h"

#include <QListWidget>
#include <string>
#include <vector>

namespace platform {

// Item(i), Checked(i) and SetChecked(i) throw EListError for an index outside the items.

// A single-selection list of texts. ItemIndex is the selected item, -1 for none; an index outside the
// items selects nothing. OnClick fires when the user selects an item (mouse or keys), also the one already
// selected; setting ItemIndex by code fires nothing. Designed as a QListWidget with <item> entries.
class TListBox : public TControl<QListWidget> {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    int Count() const { return count(); }
    std::string Item(int i) const;
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);
    // Every line has this height in logical pixels.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int pixels);

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int itemHeight_ = 0;
};

// A list of texts, each with a tick box. Checked(i) is the tick of item i.
// OnClickCheck fires when the user flips a tick; setting a tick by code fires nothing.
class TCheckListBox : public TControl<QListWidget> {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    std::vector<std::string> Items() const;
    // Replaces the items, all unticked.
    void SetItems(const std::vector<std::string>& items);
    void AddItem(const std::string& text);
    void Clear() { clear(); }
    int Count() const { return count(); }
    std::string Item(int i) const;
    bool Checked(int i) const;
    void SetChecked(int i, bool checked);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);

    TNotifyEvent OnClickCheck;

private:
    bool settingByCode_ = false;
};

} // namespace platform
