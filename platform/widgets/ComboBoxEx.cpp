/*
 * The editTextChanged handler passes a change of text on to OnChange unless settingByCode_ is set,
 * which SetItems, AddItem and SetText do around their Qt calls.
 */
#include "platform/widgets/ComboBoxEx.h"
#include "platform/widgets/EventCall.h"

namespace platform {

TComboBoxEx::TComboBoxEx(QWidget* parent) : TControl<QComboBox>(parent) {
    setEditable(true);
    // Without this policy Qt would add typed text to the items when the user presses Enter.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (!settingByCode_)
            CallEvent(OnChange, this);
    });
}

std::vector<std::string> TComboBoxEx::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i)
        items.push_back(itemText(i).toStdString());
    return items;
}

void TComboBoxEx::SetItems(const std::vector<std::string>& items) {
    // Replacing the list keeps the text the user sees.
    const QString text = currentText();
    settingByCode_ = true;
    clear();
    for (const std::string& item : items)
        addItem(QString::fromStdString(item));
    // Adding to the emptied list makes Qt select the first item and show its text, so the saved
    // text goes back last.
    setEditText(text);
    settingByCode_ = false;
}

void TComboBoxEx::AddItem(const std::string& text) {
    settingByCode_ = true;
    addItem(QString::fromStdString(text));
    settingByCode_ = false;
}

void TComboBoxEx::SetText(const std::string& text) {
    settingByCode_ = true;
    setEditText(QString::fromStdString(text));
    settingByCode_ = false;
}

} // namespace platform
