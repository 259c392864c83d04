#pragma once

#include "platform/widgets/Control.h"

#include <QComboBox>
#include <string>
#include <vector>

namespace platform {

// An editable drop-down list: Items to choose from, Text as typed or chosen. Setting Text by code does
// not add it to the items. OnChange fires when the text changes by the user's typing or choice. Designed
// as an editable QComboBox (currentText = Text, <item> entries).
class TComboBoxEx : public TControl<QComboBox> {
    Q_OBJECT
public:
    explicit TComboBoxEx(QWidget* parent = nullptr);

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    void AddItem(const std::string& text);
    std::string Text() const { return currentText().toStdString(); }
    void SetText(const std::string& text);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    TNotifyEvent OnChange;

private:
    bool settingByCode_ = false;
};

} // namespace platform
