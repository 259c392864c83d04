/*
 * Keeps a column of radio buttons and one stored index in step. Clicks and keys arrive through the
 * button group's idToggled signal, code arrives through SetItemIndex, and both end in Select,
 * which updates the index, the buttons and OnClick. A button's id in the group equals its position
 * in buttons_, and both routes rely on that.
 */
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/EventCall.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStyleOptionGroupBox>

namespace platform {

TRadioGroup::TRadioGroup(QWidget* parent) : TControl<QGroupBox>(parent), group_(new QButtonGroup(this)) {
    // A move between two items toggles two buttons; following only the one that becomes checked
    // makes it a single change.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Select(id);
    });
}

std::vector<std::string> TRadioGroup::Items() const {
    std::vector<std::string> items;
    for (const QRadioButton* button : buttons_)
        items.push_back(button->text().toStdString());
    return items;
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    SetQItems(list);
}

QStringList TRadioGroup::QItems() const {
    QStringList list;
    for (const QRadioButton* button : buttons_)
        list << button->text();
    return list;
}

void TRadioGroup::SetQItems(const QStringList& items) {
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    // Assigned directly instead of through Select, so replacing the items fires no OnClick.
    itemIndex_ = -1;
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        group_->addButton(button, static_cast<int>(buttons_.size()));
        buttons_.push_back(button);
        // A child created after its parent is visible stays hidden until it is shown.
        button->show();
    }
    LayoutButtons();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        index = -1;
    Select(index);
}

QRadioButton* TRadioGroup::Button(int i) const {
    if (i < 0 || i >= static_cast<int>(buttons_.size()))
        return nullptr;
    return buttons_[static_cast<std::size_t>(i)];
}

void TRadioGroup::Select(int index) {
    if (index == itemIndex_)
        return;
    // Stored before any button changes: setChecked raises idToggled, which calls Select again with
    // this same index and returns at the test above, so OnClick fires once.
    itemIndex_ = index;
    if (index >= 0) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    CallEvent(OnClick, this);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    LayoutButtons();
}

void TRadioGroup::LayoutButtons() {
    if (buttons_.empty())
        return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect contents =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int n = static_cast<int>(buttons_.size());
    const int indent = 4;
    // Every item gets an equal share of the height; the remainder pixels go to the first lines.
    for (int i = 0; i < n; ++i) {
        // With a height of 100 and 3 items the edges lie at 0, 33, 66 and 100; neighbours share an
        // edge, so no pixel is left over.
        const int top = contents.top() + contents.height() * i / n;
        const int bottom = contents.top() + contents.height() * (i + 1) / n;
        buttons_[static_cast<std::size_t>(i)]->setGeometry(contents.left() + indent, top,
                                                           contents.width() - 2 * indent, bottom - top);
    }
}

} // namespace platform
